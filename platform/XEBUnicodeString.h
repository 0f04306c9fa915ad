// Unicode text of the platform.
//
// One character is one UTF-16 code unit: lengths, indexes, SubString and every
// limit counted in characters count code units, so a character outside the
// Basic Multilingual Plane counts two.
//
// Narrow text (const char* in, ConvertToChar out) is UTF-8. It must carry every
// file name the operating system hands out back to it byte for byte:
//   - POSIX: a byte that is not part of valid UTF-8 becomes the lone surrogate
//     U+DC80 + byte, and ConvertToChar turns such a surrogate back into that
//     byte. Any other lone surrogate is written as its three generalised
//     UTF-8 (WTF-8) bytes.
//   - Windows: names are UTF-16 already; a lone surrogate is written as its
//     WTF-8 bytes and read back from them. A byte that is not UTF-8 still
//     reads as U+DC80 + byte.
// ConvertToUTF8 is the interchange form: it always writes valid UTF-8 and
// replaces a lone surrogate by U+FFFD.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The views below need C++17; the header itself stays usable from C++11.
#if __cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L)
#include <string_view>
#define XEB_HAS_STRING_VIEW 1
#endif

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"

// One UTF-16 code unit.
class XEBPLATFORM_API XEBUnicodeChar {
 public:
  XEBUnicodeChar() = default;
  // The character of one narrow byte: an ASCII byte is that character; any
  // other byte, which cannot stand alone in UTF-8, becomes U+DC80 + byte.
  explicit XEBUnicodeChar(char c);
  // The character of one UTF-16 code unit.
  static constexpr XEBUnicodeChar FromUnit(char16_t unit) { return XEBUnicodeChar(unit, Unit16{}); }

  // 1 when both are the same code unit, else 0.
  int operator==(const XEBUnicodeChar& other) const { return unit_ == other.unit_ ? 1 : 0; }
  // 1 when the code units differ, else 0.
  int operator!=(const XEBUnicodeChar& other) const { return unit_ != other.unit_ ? 1 : 0; }

  // Non-zero for the ASCII digits 0 to 9 only: version suffixes and the like
  // are written in ASCII, and other scripts' digits are not taken for them.
  int IsDigit() const { return unit_ >= u'0' && unit_ <= u'9' ? 1 : 0; }

  // Sets the character from narrow text that holds exactly one character of
  // the Basic Multilingual Plane: S_OK. Otherwise the character becomes
  // U+FFFD and the result is E_INVALIDARG (null, empty, more than one
  // character, or one that needs two units).
  HRESULT BuildFromChar(const char* text);

  // The code unit.
  char16_t Unit() const { return unit_; }

 private:
  struct Unit16 {};
  constexpr XEBUnicodeChar(char16_t unit, Unit16) : unit_(unit) {}

  char16_t unit_ = 0;
};

// Which occurrence SearchSubString looks for.
enum XEBSearchMode {
  XEBSearchFirst = 1,  // first occurrence at or after the start index
  XEBSearchLast = 2,   // last occurrence at or after the start index
};

// Which occurrences Strip removes.
enum XEBStripMode {
  XEBStripLeading = 1,   // occurrences at the start of the text
  XEBStripTrailing = 2,  // occurrences at the end of the text
  XEBStripBoth = 3,      // occurrences at the start and at the end; inner ones stay
  XEBStripAll = 4,       // every occurrence, wherever it stands
};

// Texts of up to kInlineUnits code units, which covers most file names, keep
// their units inside the object and need no heap; longer ones keep them in one
// heap block that grows geometrically.
class XEBPLATFORM_API XEBUnicodeString {
 public:
  // The longest text kept inside the object. Whatever a text's length, the
  // storage its units lie in holds at least this many, so a scan may read a
  // block of up to kInlineUnits units from the first one and set aside those
  // past the length, whose values are unspecified.
  static constexpr std::size_t kInlineUnits = 24;

  // The empty text.
  XEBUnicodeString() noexcept {}
  // From narrow (UTF-8) text; null gives the empty text.
  XEBUnicodeString(
      const char* narrow);  // NOLINT(google-explicit-constructor): a text literal is a text
  // The character repeated count times (a count below 1 gives the empty text).
  XEBUnicodeString(const XEBUnicodeChar& c, int count);
  // A copy of other's characters (not of its narrow form).
  XEBUnicodeString(const XEBUnicodeString& other);
  // Takes over other's characters; other is left empty.
  XEBUnicodeString(XEBUnicodeString&& other) noexcept;
  // Inline, so that a text that never left its object costs two tests.
  ~XEBUnicodeString() {
    if (OnHeap() || narrow_.load(std::memory_order_acquire) != nullptr) Destroy();
  }

  // Takes other's characters; assigning a text to itself changes nothing.
  XEBUnicodeString& operator=(const XEBUnicodeString& other);
  // Takes over other's characters; other is left empty.
  XEBUnicodeString& operator=(XEBUnicodeString&& other) noexcept;
  // The characters of narrow (UTF-8) text; null gives the empty text.
  XEBUnicodeString& operator=(const char* narrow);

  // Direct access to the code units, for the platform and for tools: size
  // units from units, which may hold U+0000.
  static XEBUnicodeString FromUtf16(const char16_t* units, std::size_t size) {
    XEBUnicodeString text;
    text.Assign(units, size);
    return text;
  }
  // From narrow (UTF-8) text of a known length, which may hold NUL bytes.
  static XEBUnicodeString FromNarrow(const char* narrow, std::size_t size);
  // Sets the text to narrow (UTF-8) text of a known length, which may hold
  // NUL bytes, decoded straight into the heap block the text has when it fits
  // (no text in between): for the platform's readers that fill a caller's
  // text.
  XEBUnicodeString& AssignNarrow(const char* narrow, std::size_t size);
  // The code units (GetLengthInChar of them, not NUL-terminated), valid until
  // the text is next changed or destroyed.
  const char16_t* Utf16Data() const { return Data(); }
#if defined(XEB_HAS_STRING_VIEW)
  static XEBUnicodeString FromUtf16(std::u16string_view units) {
    return FromUtf16(units.data(), units.size());
  }
  static XEBUnicodeString FromNarrow(std::string_view narrow) {
    return FromNarrow(narrow.data(), narrow.size());
  }
  // The code units as a view, valid until the text is next changed or destroyed.
  std::u16string_view Utf16() const { return {Data(), size_}; }
#else
  // The text of units, U+0000 included.
  static XEBUnicodeString FromUtf16(const std::u16string& units) {
    return FromUtf16(units.data(), units.size());
  }
#endif

  // Empties the text; a heap block is kept for reuse.
  void Reset();
  // The number of characters (UTF-16 code units).
  int GetLengthInChar() const { return static_cast<int>(size_); }

  // 1 when both hold the same code units, case included, else 0.
  int operator==(const XEBUnicodeString& other) const { return SameUnits(other) ? 1 : 0; }
  // 1 when the code units differ, else 0.
  int operator!=(const XEBUnicodeString& other) const { return SameUnits(other) ? 0 : 1; }
  // 0 when the texts differ, 1 when they are equal. Exact: case counts.
  int Compare(const XEBUnicodeString& other) const { return SameUnits(other) ? 1 : 0; }

  // The characters of [start, start + length) that lie inside the text: a
  // negative start or a range running past either end is cut to the text;
  // a length below 1 gives the empty text.
  XEBUnicodeString SubString(int start, int length) const;

  // Index of an occurrence of sub that begins at or after start (a negative
  // start counts as 0), or -1 when there is none. An empty sub is never found.
  int SearchSubString(const XEBUnicodeString& sub, int start, XEBSearchMode mode) const;

  // A new text without the occurrences of c that the mode selects (see
  // XEBStripMode); the text itself is not changed.
  XEBUnicodeString Strip(XEBStripMode mode, const XEBUnicodeChar& c) const;

  // Removes count characters from index start, in place; the range is cut to
  // the text as in SubString.
  void Remove(int start, int count);

  // Lower-cases in place every character that has a simple lowercase mapping
  // in Unicode 15 (UnicodeData.txt), independently of any C locale. A pair of
  // surrogates is lowered as the one character it encodes.
  void ToLower();

  // Adds other's characters at the end (other may be this text).
  XEBUnicodeString& Append(const XEBUnicodeString& other);
  // Adds c at the end.
  XEBUnicodeString& Append(const XEBUnicodeChar& c);
  // Adds size units from units at the end (units may lie in this text), in
  // the heap block the text has when they fit: for the platform and for
  // tools that build a text piece by piece.
  XEBUnicodeString& AppendUtf16(const char16_t* units, std::size_t size);
#if defined(XEB_HAS_STRING_VIEW)
  XEBUnicodeString& AppendUtf16(std::u16string_view units) {
    return AppendUtf16(units.data(), units.size());
  }
#endif
  // As Append.
  XEBUnicodeString& operator+=(const XEBUnicodeString& other) { return Append(other); }
  // As Append.
  XEBUnicodeString& operator+=(const XEBUnicodeChar& c) { return Append(c); }

  // The character at index, or the character 0 when index is past the end.
  XEBUnicodeChar operator[](std::size_t index) const;

  // The narrow (UTF-8, see above) form, owned by this text and valid until the
  // text is next changed or destroyed. Safe to call from several threads on a
  // text that none of them changes.
  const char* ConvertToChar() const;
  // The same narrow form, with its length in bytes in *size: a U+0000 of the
  // text is a NUL byte inside the form, so the length is the only end.
  //   "a" U+0000 "b" => "a\0b", *size 3
  const char* ConvertToChar(std::size_t* size) const;

  // Writes the UTF-8 form into buffer and its byte count into *count. The
  // buffer must hold 4 bytes per character plus 1; the text is followed by a
  // NUL that the count leaves out. A lone surrogate becomes U+FFFD.
  void ConvertToUTF8(char* buffer, std::size_t* count) const;

 private:
  bool OnHeap() const { return capacity_ != 0; }
  std::size_t Capacity() const {
    return OnHeap() ? std::size_t{capacity_} : std::size_t{kInlineUnits};
  }
  // Equality alone, so the units are compared as bytes: char_traits'
  // compare of char16_t orders them one by one.
  bool SameUnits(const XEBUnicodeString& other) const {
    return size_ == other.size_ &&
           (size_ == 0 || std::memcmp(Data(), other.Data(), size_ * sizeof(char16_t)) == 0);
  }
  const char16_t* Data() const { return OnHeap() ? heap_ : local_; }
  char16_t* Data() { return OnHeap() ? heap_ : local_; }
  // A heap block for at least size units and its capacity; nothing is freed.
  char16_t* NewBlock(std::size_t size, std::uint32_t& capacity) const;
  // Frees the heap block, if any, and keeps block in its place.
  void Adopt(char16_t* block, std::uint32_t capacity);
  // Room for size units, whose former contents are dropped; returns the units.
  char16_t* Reserve(std::size_t size) { return size <= Capacity() ? Data() : Grow(size); }
  char16_t* Grow(std::size_t size);
  // Units that do not fit cannot lie in this text; units that fit may, so
  // they are moved, not copied.
  void Assign(const char16_t* units, std::size_t size) {
    if (size > Capacity()) return AssignGrown(units, size);
    if (size != 0) std::char_traits<char16_t>::move(Data(), units, size);
    size_ = static_cast<std::uint32_t>(size);
  }
  void AssignGrown(const char16_t* units, std::size_t size);
  void AppendUnits(const char16_t* units, std::size_t size);
  void DecodeNarrow(const char* narrow, std::size_t size);
  void Release();
  // Takes over other's units (its heap block, or a copy of its inline
  // units) and leaves other empty; this text holds no block of its own.
  void TakeUnits(XEBUnicodeString& other) noexcept;
  void Destroy();
  void Changed();

  // A text is its bytes: no member holds the address of the text or of a
  // part of it (inline units are found through the capacity, not a pointer),
  // so XEBListValXEBUnicodeString moves texts as bytes when it grows and never
  // runs their moves or destructors there. A member that points into the text
  // itself breaks that list (ListTest.TextsComeThroughEveryGrowthWhole).
  //
  // ConvertToChar's result, made on demand and dropped on every change. An
  // atomic pointer rather than a std::string member keeps the text small (a
  // listing holds a million of them) and lets const readers race safely.
  mutable std::atomic<std::string*> narrow_{nullptr};
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  // units of the heap block; 0 while the units are inline
  union {
    char16_t local_[kInlineUnits];
    char16_t* heap_;
  };
};

// A new text: a followed by b.
XEBPLATFORM_API XEBUnicodeString operator+(const XEBUnicodeString& a, const XEBUnicodeString& b);
// A new text: a followed by the narrow text b.
XEBPLATFORM_API XEBUnicodeString operator+(const XEBUnicodeString& a, const char* b);
// A new text: the narrow text a followed by b.
XEBPLATFORM_API XEBUnicodeString operator+(const char* a, const XEBUnicodeString& b);
