#include "files/ExtensionFilter.h"

#include <algorithm>
#include <utility>

#include "names/ExtensionSpan.h"

namespace hfs {

ExtensionFilter::ExtensionFilter(const XEBListValXEBUnicodeString& extensions) {
  texts_.reserve(static_cast<std::size_t>(extensions.Size()));
  for (const XEBUnicodeString& text : extensions) {
    const std::u16string_view units = text.Utf16();
    const bool is_ascii =
        std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit < 0x80; });
    std::string ascii;
    if (is_ascii) ascii.assign(units.begin(), units.end());
    texts_.push_back({units, std::move(ascii), is_ascii});
  }
}

// ASCII bytes are the units they stand for, and a non-ASCII byte never gives
// an ASCII unit, so an ASCII extension can equal an ASCII text only. Any
// other extension is widened on its own, which gives the units it has within
// the widened name: no UTF-8 sequence takes in the dot in front of it.
bool ExtensionFilter::Lists(std::string_view name) const {
  std::string_view extension;
  int start = -1;
  int length = 0;
  FindExtensionSpan(name, start, length);
  if (start >= 0) {
    extension = name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  }
  const bool is_ascii = std::all_of(extension.begin(), extension.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (is_ascii) {
    return std::any_of(texts_.begin(), texts_.end(),
                       [extension](const Text& t) { return t.is_ascii && t.ascii == extension; });
  }
  const XEBUnicodeString widened = XEBUnicodeString::FromNarrow(extension);
  return std::any_of(texts_.begin(), texts_.end(), [&widened](const Text& t) {
    return !t.is_ascii && t.units == widened.Utf16();
  });
}

}  // namespace hfs
