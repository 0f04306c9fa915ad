#include <string>

#include "RealServices.h"

namespace xeb {

HRESULT RealFileSystem::SplitPath(const XEBUnicodeString& path, XEBUnicodeString& folder,
                                  XEBUnicodeString& file) {
  const std::u16string_view units = path.Utf16();
  std::size_t sep = units.size();
  while (sep > 0 && !IsAnySeparator(units[sep - 1])) --sep;
  if (sep == 0) {  // no separator: all file name
    folder.Reset();
    file = path;
    return S_OK;
  }
  --sep;  // index of the last separator
  std::size_t folder_end = sep;
  // A root keeps its separator: "/x" gives "/", "C:\x" gives "C:\".
  if (folder_end == 0 || (folder_end == 2 && units[1] == u':')) folder_end = sep + 1;
  XEBUnicodeString file_part = XEBUnicodeString::FromUtf16(units.substr(sep + 1));
  folder = XEBUnicodeString::FromUtf16(units.substr(0, folder_end));
  file = std::move(file_part);
  return S_OK;
}

HRESULT RealFileSystem::MakePath(XEBUnicodeString& folder, const XEBUnicodeString& name) {
  const std::u16string_view f = folder.Utf16();
  const std::u16string_view n = name.Utf16();
  if (n.empty()) return S_OK;
  if (!f.empty() && !IsNativeSeparator(f.back()) && !IsNativeSeparator(n.front())) {
    folder.Append(XEBUnicodeChar::FromUnit(kNativeSeparator));
  }
  folder.Append(name);
  return S_OK;
}

// Each system's enumeration reads an entry with its length; the plain read
// drops the length.
HRESULT RealFileSystem::ReadDirectory(XEBDirectory& dir, char* buffer, std::size_t size, int& end) {
  std::size_t length = 0;
  return ReadDirectoryEntry(dir, buffer, size, end, length);
}

}  // namespace xeb
