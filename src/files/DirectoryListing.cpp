// The names of one folder's entries, optionally restricted to a list of
// extensions.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "HalvexFileServices.h"
#include "names/ExtensionSpan.h"
#include "platform/XEBFileSystem.h"

namespace {

// Large enough for every name the operating system can return, with its NUL,
// so a read never cuts a name short.
constexpr std::size_t kNameBufferSize = std::max<std::size_t>(272, XEB_DIR_NAME_BUFFER_SIZE);

// Whether the extension of name (as the extension locator finds it, empty
// when there is none) is one of the filter's texts, compared exactly. Works on
// the code units in place, so no extension string is built per entry.
bool ExtensionIsListed(const XEBUnicodeString& name, const XEBListValXEBUnicodeString& filter,
                       int filter_count) {
  std::u16string_view extension;
  if (name.GetLengthInChar() > 0) {
    int start = -1;
    int length = 0;
    hfs::FindExtensionSpan(name, start, length);
    if (start >= 0) {
      extension = std::u16string_view(name.Utf16())
                      .substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    }
  }
  for (int i = 1; i <= filter_count; ++i) {
    if (std::u16string_view(filter[i].Utf16()) == extension) return true;
  }
  return false;
}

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

  // Built on the first listing that gets this far, once even when several
  // threads arrive together; destroyed before the module's other constants.
  static const XEBUnicodeString CurrentDirName(".");
  static const XEBUnicodeString ParentDirName("..");

  int end = 0;
  const int filter_count = extensions.Size();
  char buffer[kNameBufferSize];
  // A failing read ends the listing like the last entry; its code is dropped.
  for (HRESULT read = XEBReadDirectory(&directory, buffer, sizeof buffer, &end);
       SUCCEEDED(read) && end == 0;
       read = XEBReadDirectory(&directory, buffer, sizeof buffer, &end)) {
    XEBUnicodeString entry(buffer);
    if (entry.GetLengthInChar() <= 2 && (entry == CurrentDirName || entry == ParentDirName)) {
      continue;
    }
    if (filter_count == 0 || ExtensionIsListed(entry, extensions, filter_count)) {
      names.Append(std::move(entry));
    }
  }
  XEBCloseDirectory(&directory);

  return names.Size() < 1 ? S_FALSE : opened;
}
