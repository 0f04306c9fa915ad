// Folder enumeration on Windows: FindFirstFileW and FindNextFileW, names
// handed out in their narrow form (UTF-8; an unpaired surrogate as its WTF-8
// bytes, so the name comes back unchanged when it is handed in again).
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "PathRules.h"
#include "RealServices.h"
#include "windows/WidePath.h"
#include "windows/WinSupport.h"

namespace xeb {
namespace {

// One enumeration: the search handle and the entry found but not yet read.
struct Enumeration {
  HANDLE search = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW pending{};
  bool has_pending = false;
  HRESULT failure = S_OK;  // a failed search for the next entry, told on the next read
};

}  // namespace

HRESULT RealFileSystem::OpenDirectory(const char* path, XEBDirectory& dir) {
  const win::WidePath folder(std::string_view(path), win::TrailingSeparators::kDrop);
  if (!folder.ok()) return E_INVALIDARG;
  if (folder.view().empty()) return XEB_E_INVALID_NAME;
  std::wstring wide(folder.view());
  // "C:" is the current folder of drive C, listed as "C:*".
  const bool drive_relative = wide.size() == 2 && wide[1] == L':';
  if (!IsNativeSeparator(wide.back()) && !drive_relative) wide += L'\\';
  wide += L'*';
  auto enumeration = std::make_unique<Enumeration>();
  enumeration->search = FindFirstFileW(win::WidePath(wide).c_str(), &enumeration->pending);
  if (enumeration->search == INVALID_HANDLE_VALUE) {
    // A folder with no entry at all (a drive root can be one) lists nothing.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return win::LastError();
  } else {
    enumeration->has_pending = true;
  }
  dir.impl = enumeration.release();
  return S_OK;
}

HRESULT RealFileSystem::ReadDirectoryEntry(XEBDirectory& dir, char* buffer, std::size_t size,
                                           int& end, std::size_t& length) {
  length = 0;
  auto* enumeration = static_cast<Enumeration*>(dir.impl);
  if (enumeration == nullptr) return E_INVALIDARG;
  if (!enumeration->has_pending) {
    if (const HRESULT failure = enumeration->failure; FAILED(failure)) {
      enumeration->failure = S_OK;
      return failure;
    }
    end = 1;
    return S_OK;
  }
  const std::string name = win::ToNarrow(enumeration->pending.cFileName);
  enumeration->has_pending = FindNextFileW(enumeration->search, &enumeration->pending) != 0;
  if (!enumeration->has_pending && GetLastError() != ERROR_NO_MORE_FILES) {
    enumeration->failure = win::LastError();
  }
  // A name is never cut: one that does not fit is skipped with its own error.
  if (name.size() + 1 > size) return XEB_E_INSUFFICIENT_BUFFER;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  end = 0;
  length = name.size();
  return S_OK;
}

// Each name is converted from UTF-16 into the caller's buffer, so there is
// no record of our own to point into: the family's own form.
HRESULT RealFileSystem::ReadDirectoryName(XEBDirectory& dir, char* buffer, std::size_t size,
                                          int& end, std::size_t& length, const char*& name) {
  return FileSystem::ReadDirectoryName(dir, buffer, size, end, length, name);
}

HRESULT RealFileSystem::CloseDirectory(XEBDirectory& dir) {
  auto* enumeration = static_cast<Enumeration*>(dir.impl);
  if (enumeration == nullptr) return E_INVALIDARG;
  if (enumeration->search != INVALID_HANDLE_VALUE) FindClose(enumeration->search);
  delete enumeration;
  dir.impl = nullptr;
  return S_OK;
}

}  // namespace xeb
