// The names of one folder's entries, optionally restricted to a list of
// extensions.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "HalvexFileServices.h"
#include "files/ExtensionFilter.h"
#include "platform/XEBFileSystem.h"

namespace {

// Large enough for every name the operating system can return, with its NUL,
// so a read never cuts a name short.
constexpr std::size_t kNameBufferSize = std::max<std::size_t>(272, XEB_DIR_NAME_BUFFER_SIZE);

}  // namespace

HRESULT HalvexFileServices::GetFileNames(const XEBUnicodeString& folder,
                                         XEBListValXEBUnicodeString& extensions,
                                         XEBListValXEBUnicodeString& names) {
  // Emptied first, whatever happens afterwards; its storage stays for the
  // names about to fill it (a folder listed again fills the same pages
  // instead of fresh ones the system must zero), and what this listing
  // leaves largely unused is given back at its end.
  names.RemoveAll(XEBKeepMemory);

  XEBDirectory directory;
  // The text itself goes to the platform, which refuses a NUL anywhere in it:
  // the narrow form would end at the NUL and list another folder.
  const HRESULT opened = XEBOpenDirectory(folder, &directory);
  if (FAILED(opened)) {
    names.ReleaseSpareStorage();
    return opened;
  }

  const hfs::ExtensionFilter filter(extensions);
  char buffer[kNameBufferSize];
  int end = 0;
  std::size_t length = 0;
  const char* name = buffer;
  // A failing read ends the listing like the last entry; its code is dropped.
  // Each name is judged on its bytes where the enumeration holds it and
  // widened only when it is kept.
  for (HRESULT read = XEBReadDirectory(&directory, buffer, sizeof buffer, &end, &length, &name);
       SUCCEEDED(read) && end == 0;
       read = XEBReadDirectory(&directory, buffer, sizeof buffer, &end, &length, &name)) {
    const std::string_view entry(name, length);
    if (entry == "." || entry == "..") continue;
    if (filter.empty() || filter.Lists(entry)) {
      names.AppendNarrow(entry.data(), entry.size());
    }
  }
  XEBCloseDirectory(&directory);
  names.ReleaseSpareStorage();

  return names.Size() < 1 ? S_FALSE : opened;
}
