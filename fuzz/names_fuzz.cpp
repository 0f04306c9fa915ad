// Fuzzes the name services with arbitrary text: each pair of input bytes is
// one UTF-16 unit (little-endian), lone surrogates and all. Aborts with the
// broken rule when an answer contradicts another.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "HalvexFileServices.h"
#include "files/ExtensionFilter.h"
#include "names/ExtensionSpan.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBListValXEBUnicodeString.h"

namespace {

// The 13 forbidden characters of a brief name, written out independently of
// the library's table.
constexpr std::u16string_view kForbidden = u"\\/:*?\"|<>,!;@";

// Returns at once when the rule holds. Otherwise the input goes out as hex units, since lone
// surrogates and control characters have no dependable printed form, and the abort makes libFuzzer
// report the input as a crash.
void Require(bool holds, const char* rule, const std::u16string& input) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\ninput units:", rule);
  for (const char16_t unit : input) std::fprintf(stderr, " %04X", static_cast<unsigned>(unit));
  std::fprintf(stderr, "\n");
  std::abort();
}

// any_of is a set of single units, not a substring: one occurrence of one of them is enough. Empty
// text holds none.
bool Holds(std::u16string_view text, std::u16string_view any_of) {
  return text.find_first_of(any_of) != std::u16string_view::npos;
}

// True for empty text as well, so a caller that needs a real suffix must test for emptiness
// itself.
bool AllVersionChars(std::u16string_view text) {
  for (const char16_t c : text) {
    if (!((c >= u'0' && c <= u'9') || c == u'*')) return false;
  }
  return true;
}

// Checks the extension and file name services against one another rather than against fixed
// answers, so the rules apply to whatever text comes in. in must hold the same units as name,
// because spans found in name are used as indexes into in.
void CheckExtensions(XEBUnicodeString& name, const std::u16string& in) {
  const int size = name.GetLengthInChar();
  // The start values differ from the 8s given to the portable scan below, so a locator that leaves
  // its outputs unwritten shows up as a disagreement.
  int start = 7, length = 7;
  hfs::FindExtensionSpan(name, start, length);
  int portable_start = 8, portable_length = 8;
  hfs::detail::FindExtensionSpanPortable(name, portable_start, portable_length);
  Require(start == portable_start && length == portable_length,
          "the locator agrees with the portable scan", in);
  // No extension is spelled as start -1 with length 0. A real span starts at 1 or later, because
  // its dot stands in front of it: model.prt.3 gives start 6 and length 3, with the dot at 5.
  Require(start == -1 ? length == 0 : start >= 1 && length >= 0 && start + length <= size,
          "the span lies inside the name", in);
  if (start > 0)
    Require(in[static_cast<std::size_t>(start) - 1] == u'.', "a dot opens the span", in);

  // For model.prt.3 the three texts are prt, prt.3 and prt.*; for notes.txt all three are txt.
  const std::u16string alone(HalvexFileServices::GetFileExtension(name, 0).Utf16());
  const std::u16string versioned(HalvexFileServices::GetFileExtension(name, 1).Utf16());
  const std::u16string generic(HalvexFileServices::GetFileGenericExtension(name).Utf16());
  Require(!Holds(alone, u"./\\"), "the extension holds no dot and no separator", in);
  Require(!Holds(versioned, u"/\\"), "the extension with its suffix holds no separator", in);
  const bool has_suffix = versioned.find(u'.') != std::u16string::npos;
  if (has_suffix) {
    // Skips the bare extension and the dot behind it: with prt.3 and prt, the suffix starts at
    // index 4 and is 3.
    const std::u16string_view suffix = std::u16string_view(versioned).substr(alone.size() + 1);
    Require(versioned.compare(0, alone.size(), alone) == 0 && versioned[alone.size()] == u'.' &&
                !suffix.empty() && AllVersionChars(suffix),
            "a dot in the extension comes only with a version suffix of digits and stars", in);
    Require(generic == alone + u".*", "a versioned extension is generic as extension.*", in);
  } else {
    Require(versioned == alone, "without a suffix both extensions are the same", in);
    Require(generic == alone, "without a suffix the extension is its own generic form", in);
  }
  // A star alone may end an extension of its own (model.*), so the rule is
  // on the generic form's last two characters.
  const bool ends_dot_star =
      generic.size() >= 2 && generic.compare(generic.size() - 2, 2, u".*") == 0;
  Require(ends_dot_star == has_suffix,
          "the generic extension ends in .* exactly when the extension has a suffix", in);

  const std::u16string whole(HalvexFileServices::GetFileName(name, 1).Utf16());
  const std::u16string cut(HalvexFileServices::GetFileName(name, 0).Utf16());
  Require(!Holds(whole, u"/\\"), "a file name holds no separator", in);
  Require(whole.compare(0, cut.size(), cut) == 0 && cut.find(u'.') == std::u16string::npos,
          "the name without extension is the file name up to its first dot", in);

  // The name as a format text with one more character behind it matches
  // itself whenever it has an extension.
  XEBUnicodeString format = XEBUnicodeString::FromUtf16(in + u")");
  const unsigned char match =
      HalvexFileServices::FormatCorrespondingWithFileExtension(format, name);
  // A name without an extension must give 0 even though the format was made from that very name,
  // because two missing extensions do not count as a match.
  Require(match == (generic.empty() ? 0 : 1), "a name matches the format made of it", in);
}

// The listing judges its filter on a name's narrow bytes: the byte span must
// widen to the text span of the widened name, and a filter must keep the name
// exactly when the text rule does.
void CheckBytes(std::string_view bytes, const std::u16string& in) {
  const XEBUnicodeString name = XEBUnicodeString::FromNarrow(bytes);
  int text_start = -1, text_length = 0;
  hfs::FindExtensionSpan(name, text_start, text_length);
  int start = -2, length = -2;
  hfs::FindExtensionSpan(bytes, start, length);
  // Only the signs are compared, so any negative start means no extension. This has to hold before
  // the block below, which casts the byte start to an unsigned type once text_start is known to be
  // 0 or more.
  Require((start < 0) == (text_start < 0), "the bytes have an extension when the text has", in);
  std::u16string extension;
  if (text_start >= 0) {
    extension = std::u16string(name.Utf16().substr(static_cast<std::size_t>(text_start),
                                                   static_cast<std::size_t>(text_length)));
    const XEBUnicodeString widened = XEBUnicodeString::FromNarrow(
        bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
    Require(widened.Utf16() == extension, "the byte span widens to the text span", in);
  }
  // The extension with an x added can never equal the extension, so that filter must drop the
  // name. The other two texts match only when they happen to equal the extension, as when
  // everything is empty.
  const std::u16string others[] = {in, extension + u"x", std::u16string(name.Utf16())};
  for (const std::u16string& other : others) {
    XEBListValXEBUnicodeString texts;
    texts.Append(XEBUnicodeString::FromUtf16(other));
    const hfs::ExtensionFilter filter(texts);
    Require(filter.Lists(bytes) == (other == extension), "the byte filter decides as the text", in);
  }
  // Two texts in one filter: the arbitrary one must not stop the matching one from keeping the
  // name. Without an extension the second text is empty and must still keep it.
  XEBListValXEBUnicodeString texts;
  texts.Append(XEBUnicodeString::FromUtf16(in));
  texts.Append(XEBUnicodeString::FromUtf16(extension));
  Require(hfs::ExtensionFilter(texts).Lists(bytes), "a filter of the extension keeps the name", in);
}

void CheckValidation(XEBUnicodeString& name, const std::u16string& in) {
  const HRESULT check = HalvexFileServices::XEBCheckSpecialChar(name);
  Require((check == E_FAIL) == Holds(in, kForbidden), "the check finds the forbidden characters",
          in);

  // The marker text tells an output that was never written from one that was written empty.
  XEBUnicodeString cleaned("untouched");
  const HRESULT removed = HalvexFileServices::XEBRemoveSpecialChar(name, cleaned);
  const std::u16string_view out = cleaned.Utf16();
  if (in.empty()) {
    Require(removed == S_OK && out == u"untouched", "an empty name leaves the output alone", in);
  } else {
    Require(!Holds(out, kForbidden), "the cleaned name holds no forbidden character", in);
    Require(HalvexFileServices::XEBCheckSpecialChar(cleaned) == S_OK,
            "the check accepts the cleaned name", in);
    Require(out.empty() || (out.front() != u' ' && out.back() != u' '),
            "the cleaned name has no outer space", in);
    // Inner spaces are no reason for a change: "a b" must come back as it is with S_FALSE, while
    // "a b " loses its last space and gives S_OK.
    Require((removed == S_FALSE) == (out == in), "S_FALSE exactly when nothing was removed", in);
  }

  // The name as folder and file name, its extension as extension.
  XEBUnicodeString extension = HalvexFileServices::GetFileExtension(name, 1);
  XEBUnicodeString folder = name, file = name, shortened("untouched");
  const HRESULT fit = HalvexFileServices::CheckFilePathLength(folder, file, extension, shortened);
  // One more unit for the joining backslash unless the folder ends in one: "ab" and "ab\" both
  // count 3. A trailing '/' does not save the unit, and an empty folder counts 1.
  const std::size_t folder_part = in.size() + (in.empty() || in.back() != u'\\' ? 1 : 0);
  const std::u16string_view e = extension.Utf16();
  const std::size_t extension_part = e.size() + (e.empty() || e.front() != u'.' ? 1 : 0);
  // NAME.EXT must also be a name the file system holds (Linux: 255 bytes).
  const XEBUnicodeString tail = !e.empty() && e.front() == u'.'
                                    ? extension
                                    : XEBUnicodeString::FromUtf16(u"." + std::u16string(e));
  const std::ptrdiff_t held = XEBFileNameUnitsThatFit(name, tail);
  // Signed, because folder and extension alone may pass 259: a name of 300 units without extension
  // gives 259 - (301 + 1) = -43, which would wrap around in an unsigned type.
  const std::int64_t path_room = 259 - static_cast<std::int64_t>(folder_part + extension_part);
  if (fit == S_FALSE) {
    const std::size_t kept = shortened.Utf16().size();
    Require(in.compare(0, kept, shortened.Utf16()) == 0,
            "a shortened name is the front of the name", in);
    // The tighter limit decides the cut. On Linux, 130 three-byte characters without extension
    // leave room for 127 units in the path, but only 84 fit into 255 bytes with the dot (84 * 3 +
    // 1 = 253), so 84 must be kept.
    if (held >= 0 && held < path_room) {
      Require(kept == static_cast<std::size_t>(held),
              "a name cut for the file system keeps all the units it holds", in);
    } else {
      // The cut keeps a surrogate pair whole: one unit short of 259 when the
      // pair would have been split.
      const bool pair_left_out = kept + 1 < in.size() && in[kept] >= 0xD800 && in[kept] <= 0xDBFF &&
                                 in[kept + 1] >= 0xDC00 && in[kept + 1] <= 0xDFFF;
      // With 130 ASCII letters and no extension, 127 are kept and the sum is 131 + 127 + 1 = 259.
      const std::size_t full = folder_part + kept + extension_part;
      Require(full == 259 || (full == 258 && pair_left_out),
              "a name cut for the path fills 259 characters, or 258 when the cut would split a "
              "surrogate pair",
              in);
    }
  } else {
    Require(shortened.Utf16() == u"untouched", "the shortened name is written only when shortened",
            in);
    // held is tested for a negative value before the cast, which would turn it into a huge size
    // and let every name pass.
    const bool fits = folder_part + in.size() + extension_part < 260 && held >= 0 &&
                      static_cast<std::size_t>(held) >= in.size();
    Require((fit == S_OK) == fits,
            "S_OK exactly when the full path fits and the file system holds the name", in);
  }

  // Works on a copy, since ValidateFormat may append the extension to the name it is given. Only
  // an S_OK answer is judged here; refusals are not checked further.
  XEBUnicodeString brief = name, key("untouched");
  const HRESULT valid = HalvexFileServices::ValidateFormat(brief, extension, key);
  if (valid == S_OK) {
    Require(brief.SearchSubString(extension, 0, XEBSearchFirst) >= 0 &&
                HalvexFileServices::XEBCheckSpecialChar(brief) == S_OK &&
                key.Utf16() == u"untouched",
            "a valid name holds the extension and no forbidden character", in);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An odd last byte makes no unit and is left out of in, though the raw byte check below still
  // sees it.
  std::u16string in(size / 2, u'\0');
  for (std::size_t i = 0; i < in.size(); ++i) {
    // The low byte comes first: 2E 00 becomes 002E, a dot.
    in[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  XEBUnicodeString name = XEBUnicodeString::FromUtf16(in);
  CheckExtensions(name, in);
  CheckValidation(name, in);
  // Here the raw input serves as the narrow name, valid UTF-8 or not, while in is merely some
  // filter text unrelated to it.
  CheckBytes(std::string_view(reinterpret_cast<const char*>(data), size), in);
  // The same check on the name's own narrow form. The view is made from a C string, so it ends at
  // the first NUL.
  CheckBytes(name.ConvertToChar(), in);
  // Comes last because the checks above pass name by non-const reference to many services, and a
  // change made by one of them would show here.
  Require(name.Utf16() == in, "no service changes its input", in);
  return 0;
}
