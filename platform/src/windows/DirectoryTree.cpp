// Walking a tree on Windows: FindFirstFileW and FindNextFileW, whose
// attributes tell each entry's kind, so no status is asked unless the caller
// wants one. A reparse point (a symbolic link, a junction) is an entry and is
// never entered; its status is its own (FileStat64 with flags 0). The folders
// still to list wait on the heap, never on the call stack.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "PathRules.h"
#include "RealServices.h"
#include "windows/WidePath.h"
#include "windows/WinSupport.h"

namespace xeb {
namespace {

int TypeOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return XEB_ENTRY_LINK;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return XEB_ENTRY_FOLDER;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return XEB_ENTRY_OTHER;
  return XEB_ENTRY_FILE;
}

bool IsDotOrDotDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

HRESULT RealFileSystem::WalkDirectoryTree(const XEBUnicodeString& top, int flags,
                                          XEBTreeVisitor& visitor) {
  const win::WidePath root(top, win::TrailingSeparators::kDrop);
  if (!root.ok()) return E_INVALIDARG;
  if (root.view().empty()) return XEB_E_INVALID_NAME;
  std::wstring base(root.view());
  if (!IsNativeSeparator(base.back()) && !(base.size() == 2 && base[1] == L':')) base += L'\\';
  const std::string narrow_base = top.ConvertToChar();
  const bool base_ends = !narrow_base.empty() && (IsNativeSeparator(narrow_base.back()));

  // Folders still to list, relative to top (narrow, ending in '\' but for
  // top's own ""), the next one last.
  std::vector<std::string> pending{std::string()};
  HRESULT first = S_OK;
  bool at_top = true;
  XEBTreeEntry entry;
  std::string path;
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    std::wstring wide_folder;
    win::ToWide(folder, wide_folder);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(win::WidePath(base + wide_folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) {
        at_top = false;
        continue;  // no entry at all (a drive root can be so)
      }
      const HRESULT hr = win::ResultFromWin32(error);
      if (at_top) return hr;
      if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) continue;  // gone meanwhile
      if (SUCCEEDED(first)) first = hr;
      visitor.Unlisted(folder.substr(0, folder.size() - 1).c_str(), hr);
      continue;
    }
    at_top = false;
    std::vector<std::string> below;
    bool more = true;
    while (more) {
      if (!IsDotOrDotDot(found.cFileName)) {
        path = folder + win::ToNarrow(found.cFileName);
        entry.type = TypeOf(found.dwFileAttributes);
        entry.has_status = false;
        if ((flags & XEB_WALK_STATUS) != 0) {
          const XEBUnicodeString full((narrow_base + (base_ends ? "" : "\\") + path).c_str());
          entry.has_status = SUCCEEDED(FileStat64(full, entry.status, 0));
        }
        entry.path = path.c_str();
        entry.length = path.size();
        entry.name_offset = folder.size();
        if (!visitor.Entry(entry)) {
          FindClose(search);
          return S_FALSE;
        }
        if (entry.type == XEB_ENTRY_FOLDER && (flags & XEB_WALK_RECURSIVE) != 0) {
          below.push_back(path + '\\');
        }
      }
      more = FindNextFileW(search, &found) != 0;
    }
    const DWORD ended = GetLastError();
    FindClose(search);
    if (ended != ERROR_NO_MORE_FILES) {
      const HRESULT hr = win::ResultFromWin32(ended);
      if (SUCCEEDED(first)) first = hr;
      visitor.Unlisted(folder.empty() ? "" : folder.substr(0, folder.size() - 1).c_str(), hr);
    }
    for (auto it = below.rbegin(); it != below.rend(); ++it) pending.push_back(std::move(*it));
  }
  return first;
}

}  // namespace xeb
