// The names of one folder's entries, optionally restricted to a list of
// extensions.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HalvexFileServices.h"
#include "names/ExtensionSpan.h"
#include "platform/XEBFileSystem.h"

namespace {

// Large enough for every name the operating system can return, with its NUL,
// so a read never cuts a name short.
constexpr std::size_t kNameBufferSize = std::max<std::size_t>(272, XEB_DIR_NAME_BUFFER_SIZE);

// The filter's texts, each also in narrow form when it is ASCII: the extension
// of most names is ASCII and is then compared as bytes.
class ExtensionFilter {
 public:
  explicit ExtensionFilter(const XEBListValXEBUnicodeString& extensions) {
    texts_.reserve(static_cast<std::size_t>(extensions.Size()));
    for (const XEBUnicodeString& text : extensions) {
      const std::u16string_view units = text.Utf16();
      std::string ascii;
      bool is_ascii = true;
      for (const char16_t unit : units) {
        if (unit >= 0x80) {
          is_ascii = false;
          break;
        }
        ascii.push_back(static_cast<char>(unit));
      }
      texts_.push_back({units, std::move(ascii), is_ascii});
    }
  }

  bool empty() const { return texts_.empty(); }

  // Whether the extension of the narrow name (as the extension locator finds
  // it, empty when there is none) is one of the filter's texts, compared
  // exactly. Decided on the bytes: ASCII bytes are the units they stand for,
  // and a non-ASCII byte never gives an ASCII unit, so an ASCII extension can
  // only equal an ASCII text. Any other extension is widened on its own,
  // which gives the units it has within the widened name (UTF-8 sequences
  // never take in the dot in front of it).
  bool Lists(std::string_view name) const {
    std::string_view extension;
    int start = -1;
    int length = 0;
    hfs::FindExtensionSpan(name, start, length);
    if (start >= 0) {
      extension = name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    }
    const bool is_ascii = std::all_of(extension.begin(), extension.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (is_ascii) {
      for (const Text& text : texts_) {
        if (text.is_ascii && text.ascii == extension) return true;
      }
      return false;
    }
    const XEBUnicodeString widened = XEBUnicodeString::FromNarrow(extension);
    for (const Text& text : texts_) {
      if (!text.is_ascii && text.units == widened.Utf16()) return true;
    }
    return false;
  }

 private:
  struct Text {
    std::u16string_view units;  // the caller's text, which outlives the listing
    std::string ascii;
    bool is_ascii;
  };
  std::vector<Text> texts_;
};

}  // namespace

HRESULT HalvexFileServices::GetFileNames(const XEBUnicodeString& folder,
                                         XEBListValXEBUnicodeString& extensions,
                                         XEBListValXEBUnicodeString& names) {
  names.RemoveAll(XEBReleaseMemory);

  XEBDirectory directory;
  // The text itself goes to the platform, which refuses a NUL anywhere in it:
  // the narrow form would end at the NUL and list another folder.
  const HRESULT opened = XEBOpenDirectory(folder, &directory);
  if (FAILED(opened)) return opened;

  const ExtensionFilter filter(extensions);
  char buffer[kNameBufferSize];
  int end = 0;
  std::size_t length = 0;
  // A failing read ends the listing like the last entry; its code is dropped.
  // Each name is judged on its bytes and widened only when it is kept.
  for (HRESULT read = XEBReadDirectory(&directory, buffer, sizeof buffer, &end, &length);
       SUCCEEDED(read) && end == 0;
       read = XEBReadDirectory(&directory, buffer, sizeof buffer, &end, &length)) {
    const std::string_view entry(buffer, length);
    if (entry == "." || entry == "..") continue;
    if (filter.empty() || filter.Lists(entry)) {
      names.Append(XEBUnicodeString::FromNarrow(entry));
    }
  }
  XEBCloseDirectory(&directory);

  return names.Size() < 1 ? S_FALSE : opened;
}
