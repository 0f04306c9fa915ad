/*
 * Implements a changeable UTF-16 text that keeps short contents inline in local_ and longer ones
 * in a heap block; a capacity_ of zero marks the inline form. Narrow input is decoded into units,
 * and ConvertToChar encodes them back on demand and caches the result in narrow_. The helpers that
 * write units leave that cache alone, so each public change must end with Changed(), or readers
 * would get the old text. Positions and lengths count units from 0, so a surrogate pair counts as
 * two.
 */
#include "platform/XEBUnicodeString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "Utf.h"

namespace {

// A stretch of count consecutive code points from first that all lower by adding delta. A run
// {0x41, 26, 32} would take 0x41..0x5A to 0x61..0x7A. delta is signed because a lower-case form
// can have the smaller number.
struct LowerRun {
  std::uint32_t first;
  std::uint32_t count;
  std::int32_t delta;
};

// Runs must be in ascending order of first and must not overlap: LowerOf finds them by binary
// search and looks at one run only.
constexpr LowerRun kLowerRuns[] = {
#include "UnicodeLower.inc"
};

std::uint32_t LowerOf(std::uint32_t cp) {
  const auto* end = std::end(kLowerRuns);
  // The last run whose first code point is not above cp.
  const auto* it = std::upper_bound(std::begin(kLowerRuns), end, cp,
                                    [](std::uint32_t v, const LowerRun& r) { return v < r.first; });
  // cp lies before the first run, so there is no earlier run to step back to.
  if (it == std::begin(kLowerRuns)) return cp;
  --it;
  // cp is at least first here, so the unsigned difference cannot wrap; a cp in the gap after the
  // run is returned unchanged.
  if (cp - it->first >= it->count) return cp;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(cp) + it->delta);
}

// Cuts [start, start + length) to [0, size); returns false when nothing is left.
bool ClampRange(int start, int length, std::size_t size, std::size_t& begin, std::size_t& count) {
  if (length <= 0) return false;
  // The sum is taken in 64 bits, so a large start plus a large length cannot overflow int. Start
  // -2 with length 5 covers -2..2 and is cut to begin 0, count 3.
  std::int64_t b = start;
  std::int64_t e = b + length;
  b = std::max<std::int64_t>(b, 0);
  e = std::min<std::int64_t>(e, static_cast<std::int64_t>(size));
  if (b >= e) return false;
  begin = static_cast<std::size_t>(b);
  count = static_cast<std::size_t>(e - b);
  return true;
}

}  // namespace

// A byte from 0x80 up is no ASCII character, so it is kept as a lone low surrogate from which it
// can be recovered: 0xE9 becomes 0xDCE9.
XEBUnicodeChar::XEBUnicodeChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  unit_ = byte < 0x80 ? char16_t{byte} : static_cast<char16_t>(0xDC00 + byte);
}

HRESULT XEBUnicodeChar::BuildFromChar(const char* text) {
  std::u16string units;
  if (text != nullptr) xeb::utf::AppendNarrow(text, units);
  // Null, empty and longer texts all fail, as does a character that needs a surrogate pair; the
  // unit is then the replacement character.
  if (units.size() != 1) {
    unit_ = 0xFFFD;
    return E_INVALIDARG;
  }
  unit_ = units[0];
  return S_OK;
}

static_assert(sizeof(void*) != 8 || sizeof(XEBUnicodeString) == 64,
              "a text and its inline units fill one cache line");

XEBUnicodeString::XEBUnicodeString(const char* narrow) {
  if (narrow != nullptr) DecodeNarrow(narrow, std::strlen(narrow));
}

XEBUnicodeString::XEBUnicodeString(const XEBUnicodeChar& c, int count) {
  if (count <= 0) return;
  char16_t* units = Reserve(static_cast<std::size_t>(count));
  std::fill_n(units, count, c.Unit());
  size_ = static_cast<std::uint32_t>(count);
}

// Only the units are copied; the copy makes its own narrow form when asked.
XEBUnicodeString::XEBUnicodeString(const XEBUnicodeString& other) {
  Assign(other.Data(), other.size_);
}

// A text being moved from is read by no other thread (it changes), so its
// narrow form is taken with plain loads and stores, not an exchange: a text
// handed over and taken at every step has none, as Changed() finds.
XEBUnicodeString::XEBUnicodeString(XEBUnicodeString&& other) noexcept
    : narrow_(other.narrow_.load(std::memory_order_relaxed)) {
  if (narrow_.load(std::memory_order_relaxed) != nullptr) {
    other.narrow_.store(nullptr, std::memory_order_relaxed);
  }
  TakeUnits(other);
}

// Requires that this text holds no heap block, since heap_ is overwritten without being freed.
// OnHeap() already sees the capacity taken from other. A heap block changes hands by pointer,
// while inline units have to be copied.
void XEBUnicodeString::TakeUnits(XEBUnicodeString& other) noexcept {
  size_ = other.size_;
  capacity_ = other.capacity_;
  if (OnHeap()) {
    heap_ = other.heap_;
  } else {
    std::memcpy(local_, other.local_, size_ * sizeof(char16_t));
  }
  // Makes other an empty inline text, so its destructor will not free the block that now belongs
  // here.
  other.size_ = 0;
  other.capacity_ = 0;
}

void XEBUnicodeString::Destroy() {
  Release();
  delete narrow_.load(std::memory_order_acquire);
}

// Leaves size_ as it was, so the caller must set new contents or a new size before the units are
// read again.
void XEBUnicodeString::Release() {
  if (OnHeap()) ::operator delete(heap_);
  capacity_ = 0;
}

XEBUnicodeString& XEBUnicodeString::operator=(const XEBUnicodeString& other) {
  if (this != &other) {
    Assign(other.Data(), other.size_);
    Changed();
  }
  return *this;
}

XEBUnicodeString& XEBUnicodeString::operator=(XEBUnicodeString&& other) noexcept {
  if (this != &other) {
    Release();
    TakeUnits(other);
    std::string* taken = other.narrow_.load(std::memory_order_relaxed);
    if (taken != nullptr) other.narrow_.store(nullptr, std::memory_order_relaxed);
    std::string* mine = narrow_.load(std::memory_order_relaxed);
    // In the common case both are null and nothing needs to be stored.
    if (mine != taken) {
      delete mine;
      narrow_.store(taken, std::memory_order_relaxed);
    }
  }
  return *this;
}

XEBUnicodeString& XEBUnicodeString::operator=(const char* narrow) {
  // narrow may be this text's own narrow form: it is dropped only afterwards.
  if (narrow != nullptr) {
    DecodeNarrow(narrow, std::strlen(narrow));
  } else {
    size_ = 0;
  }
  Changed();
  return *this;
}

XEBUnicodeString XEBUnicodeString::FromNarrow(const char* narrow, std::size_t size) {
  XEBUnicodeString text;
  text.DecodeNarrow(narrow, size);
  return text;
}

XEBUnicodeString& XEBUnicodeString::AssignNarrow(const char* narrow, std::size_t size) {
  DecodeNarrow(narrow, size);
  Changed();
  return *this;
}

// Allocates without touching the present units, so the caller can still copy them before Adopt
// frees them. An old capacity of 100 gives 150 for a size of 101, but 400 for a size of 400.
char16_t* XEBUnicodeString::NewBlock(std::size_t size, std::uint32_t& capacity) const {
  // Size and capacity are stored in 32 bits; a longer text would be cut silently.
  if (size > UINT32_MAX) throw std::length_error("XEBUnicodeString: text too long");
  // Half again the old capacity, so that a run of appends stays linear.
  const std::size_t old = Capacity();
  const std::size_t grown =
      std::max<std::size_t>(size, std::min<std::size_t>(UINT32_MAX, old + old / 2));
  capacity = static_cast<std::uint32_t>(grown);
  return static_cast<char16_t*>(::operator new(grown * sizeof(char16_t)));
}

void XEBUnicodeString::Adopt(char16_t* block, std::uint32_t capacity) {
  Release();
  heap_ = block;
  capacity_ = capacity;
}

// The old units are dropped, not copied, so this suits only callers that rewrite the whole text.
char16_t* XEBUnicodeString::Grow(std::size_t size) {
  std::uint32_t capacity = 0;
  char16_t* block = NewBlock(size, capacity);
  Adopt(block, capacity);
  return block;
}

// units must not point into this text, whose block may be given up while room is made.
void XEBUnicodeString::AssignGrown(const char16_t* units, std::size_t size) {
  char16_t* data = Reserve(size);
  std::memcpy(data, units, size * sizeof(char16_t));
  size_ = static_cast<std::uint32_t>(size);
}

void XEBUnicodeString::AppendUnits(const char16_t* units, std::size_t count) {
  const std::size_t size = size_;
  const std::size_t total = size + count;
  if (total <= Capacity()) {
    // Units taken from this text end at or before size, so the source and the target cannot
    // overlap even when a text is appended to itself.
    if (count != 0) std::memcpy(Data() + size, units, count * sizeof(char16_t));
  } else {
    // units may be this text's own: both are copied before the old block goes.
    std::uint32_t capacity = 0;
    char16_t* block = NewBlock(total, capacity);
    if (size != 0) std::memcpy(block, Data(), size * sizeof(char16_t));
    std::memcpy(block + size, units, count * sizeof(char16_t));
    Adopt(block, capacity);
  }
  size_ = static_cast<std::uint32_t>(total);
}

void XEBUnicodeString::DecodeNarrow(const char* narrow, std::size_t size) {
  // One unit per byte at most; the narrow text never lies in this text's units.
  char16_t* units = Reserve(size);
  size_ = static_cast<std::uint32_t>(xeb::utf::DecodeNarrow(std::string_view(narrow, size), units));
}

void XEBUnicodeString::Changed() {
  // A text being changed is read by no other thread, so a plain look first
  // spares the common case, a text without a narrow form, the atomic
  // exchange.
  if (narrow_.load(std::memory_order_relaxed) != nullptr) delete narrow_.exchange(nullptr);
}

void XEBUnicodeString::Reset() {
  size_ = 0;
  Changed();
}

XEBUnicodeString XEBUnicodeString::SubString(int start, int length) const {
  std::size_t begin = 0, count = 0;
  // A range that reaches past the text is cut, not refused: "abcdef" from 4 with length 10 gives
  // "ef".
  if (!ClampRange(start, length, size_, begin, count)) return XEBUnicodeString();
  return FromUtf16(Utf16().substr(begin, count));
}

// start is the lowest position allowed in both modes. In "abcabc", "bc" from 0 is found at 1, or
// at 4 in last mode; from 5 both modes answer -1. An empty sub is never found.
int XEBUnicodeString::SearchSubString(const XEBUnicodeString& sub, int start,
                                      XEBSearchMode mode) const {
  const std::size_t from = start > 0 ? static_cast<std::size_t>(start) : 0;
  const std::u16string_view units = Utf16();
  const std::u16string_view wanted = sub.Utf16();
  if (wanted.empty() || from >= units.size()) return -1;
  std::size_t at;
  if (mode == XEBSearchLast) {
    // The search covers the whole text; if even the last match lies before start, no later one
    // exists.
    at = units.rfind(wanted);
    if (at != std::u16string_view::npos && at < from) at = std::u16string_view::npos;
  } else {
    at = units.find(wanted, from);
  }
  return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

XEBUnicodeString XEBUnicodeString::Strip(XEBStripMode mode, const XEBUnicodeChar& c) const {
  const char16_t u = c.Unit();
  const std::u16string_view units = Utf16();
  if (mode == XEBStripAll) {
    XEBUnicodeString kept;
    // Room for every unit is the upper bound, so the copy needs no checks; the true size is set
    // afterwards. This mode also removes c from the middle: " a b " becomes "ab", where stripping
    // both ends gives "a b".
    char16_t* out = kept.Reserve(units.size());
    const char16_t* end =
        std::copy_if(units.begin(), units.end(), out, [u](char16_t x) { return x != u; });
    kept.size_ = static_cast<std::uint32_t>(end - out);
    return kept;
  }
  std::size_t begin = 0, end = units.size();
  if (mode == XEBStripLeading || mode == XEBStripBoth) {
    while (begin < end && units[begin] == u) ++begin;
  }
  if (mode == XEBStripTrailing || mode == XEBStripBoth) {
    while (end > begin && units[end - 1] == u) --end;
  }
  return FromUtf16(units.substr(begin, end - begin));
}

void XEBUnicodeString::Remove(int start, int count) {
  std::size_t begin = 0, n = 0;
  if (!ClampRange(start, count, size_, begin, n)) return;
  char16_t* units = Data();
  // The tail slides down over the gap, and the ranges may overlap, hence memmove. Removing 2 units
  // at 1 from "abcdef" moves three units and leaves "adef".
  std::memmove(units + begin, units + begin + n, (size_ - begin - n) * sizeof(char16_t));
  size_ -= static_cast<std::uint32_t>(n);
  Changed();
}

// Works in place, as a character keeps its number of units. A surrogate without its partner is
// looked up as a single unit.
void XEBUnicodeString::ToLower() {
  bool changed = false;
  const std::size_t n = size_;
  char16_t* const units = Data();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = units[i];
    if (u < 0x80) {
      if (u >= u'A' && u <= u'Z') {
        units[i] = static_cast<char16_t>(u + 32);
        changed = true;
      }
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Joins the pair into one code point: D801 DC00 gives 0x10400. If that lowers to 0x10428,
      // the split below gives D801 DC28.
      const std::uint32_t cp =
          0x10000 + ((std::uint32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      const std::uint32_t lower = LowerOf(cp);
      if (lower != cp) {  // supplementary characters lower to supplementary ones
        units[i] = static_cast<char16_t>(0xD800 + ((lower - 0x10000) >> 10));
        units[i + 1] = static_cast<char16_t>(0xDC00 + ((lower - 0x10000) & 0x3FF));
        changed = true;
      }
      // Steps over the low half, which has been dealt with together with the high one.
      ++i;
      continue;
    }
    const std::uint32_t lower = LowerOf(u);
    if (lower != u) {
      // The cast keeps 16 bits, so the table must lower such a unit to a code point below 0x10000.
      units[i] = static_cast<char16_t>(lower);
      changed = true;
    }
  }
  // A text that was already lower case keeps its cached narrow form, and pointers to it stay
  // valid.
  if (changed) Changed();
}

XEBUnicodeString& XEBUnicodeString::Append(const XEBUnicodeString& other) {
  AppendUnits(other.Data(), other.size_);
  Changed();
  return *this;
}

XEBUnicodeString& XEBUnicodeString::AppendUtf16(const char16_t* units, std::size_t size) {
  AppendUnits(units, size);
  Changed();
  return *this;
}

XEBUnicodeString& XEBUnicodeString::Append(const XEBUnicodeChar& c) {
  const char16_t unit = c.Unit();
  AppendUnits(&unit, 1);
  Changed();
  return *this;
}

// An index past the end gives a default character, not an error.
XEBUnicodeChar XEBUnicodeString::operator[](std::size_t index) const {
  return index < size_ ? XEBUnicodeChar::FromUnit(Data()[index]) : XEBUnicodeChar();
}

const char* XEBUnicodeString::ConvertToChar() const { return ConvertToChar(nullptr); }

// The pointer belongs to this text and lasts until the text is changed or destroyed. Several
// threads may call this at once on an unchanging text.
const char* XEBUnicodeString::ConvertToChar(std::size_t* size) const {
  std::string* narrow = narrow_.load(std::memory_order_acquire);
  if (narrow == nullptr) {
    auto made = std::make_unique<std::string>();
    xeb::utf::AppendToNarrow(Utf16(), *made);
    // Another reader may have got there first; keep its copy, which it may be using.
    if (narrow_.compare_exchange_strong(narrow, made.get(), std::memory_order_acq_rel)) {
      narrow = made.release();
    }
  }
  if (size != nullptr) *size = narrow->size();
  return narrow->c_str();
}

// The buffer's size is not checked, so the caller must provide room: UTF-8 needs up to three bytes
// per unit plus the NUL, 31 for ten units. count leaves out the NUL.
void XEBUnicodeString::ConvertToUTF8(char* buffer, std::size_t* count) const {
  const std::size_t written = xeb::utf::EncodeStrictUtf8(Utf16(), buffer);
  buffer[written] = '\0';
  if (count != nullptr) *count = written;
}

XEBUnicodeString operator+(const XEBUnicodeString& a, const XEBUnicodeString& b) {
  XEBUnicodeString joined(a);
  joined.Append(b);
  return joined;
}

// A null b counts as empty text.
XEBUnicodeString operator+(const XEBUnicodeString& a, const char* b) {
  return a + XEBUnicodeString(b);
}

XEBUnicodeString operator+(const char* a, const XEBUnicodeString& b) {
  return XEBUnicodeString(a) + b;
}
