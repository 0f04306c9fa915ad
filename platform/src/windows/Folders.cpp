// Folder creation and removal, and the temporary directory, on Windows.
//
// Removal never follows a junction or a symbolic link: every folder is
// opened with FILE_FLAG_OPEN_REPARSE_POINT and checked through its handle
// before it is entered, and a reparse point met inside the tree is removed as
// the link it is (RemoveDirectoryW or DeleteFileW on the link itself), its
// target kept. Each folder on the way stays open, without FILE_SHARE_DELETE,
// until its content is gone, so nobody can rename it away and put a link in
// its place while the removal runs. Read-only entries have that attribute
// cleared first: Windows refuses to delete them otherwise.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "RealServices.h"
#include "windows/WidePath.h"
#include "windows/WinSupport.h"

namespace xeb {
namespace {

// A handle closed when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      if (valid()) CloseHandle(h_);
      h_ = other.h_;
      other.h_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Opens the folder at path itself, never what a link there points to. A
// reparse point is refused with ERROR_ACCESS_DENIED, something that is not a
// folder with ERROR_DIRECTORY.
HRESULT OpenFolder(const std::wstring& path, Handle& folder) {
  Handle h(CreateFileW(win::WidePath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return win::LastError();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.get(), &info)) return win::LastError();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return win::kAccessDenied;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return win::ResultFromWin32(ERROR_DIRECTORY);
  }
  folder = std::move(h);
  return S_OK;
}

// Clears the read-only attribute of the entry at path (a link: of the link
// itself, through a handle that does not follow it).
HRESULT ClearReadOnly(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return S_OK;
  Handle h(CreateFileW(win::WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr));
  if (!h.valid()) return win::LastError();
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  basic.FileAttributes = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic)) {
    return win::LastError();
  }
  return S_OK;
}

bool IsDotOrDotDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

HRESULT RemoveTree(const std::wstring& path);

// Removes the entry at path as find data describes it.
HRESULT RemoveEntry(const std::wstring& path, DWORD attributes) {
  HRESULT hr = ClearReadOnly(path, attributes);
  if (FAILED(hr)) return hr;
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !folder) {
    // A link goes as itself: a folder link (junction or directory symbolic
    // link) with RemoveDirectoryW, anything else with DeleteFileW.
    const win::WidePath wide(path);
    const BOOL removed = folder ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
    if (removed || IsGone(GetLastError())) return S_OK;
    return win::LastError();
  }
  hr = RemoveTree(path);
  if (hr == win::ResultFromWin32(ERROR_FILE_NOT_FOUND)) return S_OK;
  if (hr == win::kAccessDenied || hr == win::ResultFromWin32(ERROR_DIRECTORY)) {
    // A link or a file put in the folder's place since it was listed: it
    // goes as itself, never entered.
    const DWORD now = GetFileAttributesW(win::WidePath(path).c_str());
    if (now != INVALID_FILE_ATTRIBUTES &&
        ((now & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (now & FILE_ATTRIBUTE_DIRECTORY) == 0)) {
      return RemoveEntry(path, now);
    }
  }
  return hr;
}

// Removes everything in the folder at path, which the caller holds open.
HRESULT RemoveContents(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = path + L"\\*";
  HANDLE search = FindFirstFileW(win::WidePath(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? S_OK : win::LastError();
  }
  HRESULT hr = S_OK;
  do {
    if (IsDotOrDotDot(found.cFileName)) continue;
    hr = RemoveEntry(path + L"\\" + found.cFileName, found.dwFileAttributes);
    if (FAILED(hr)) break;
  } while (FindNextFileW(search, &found));
  if (SUCCEEDED(hr) && GetLastError() != ERROR_NO_MORE_FILES) hr = win::LastError();
  FindClose(search);
  return hr;
}

// Removes the folder at path with its content; a link there is refused.
HRESULT RemoveTree(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win::WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    return win::LastError();
  }
  {
    Handle held;
    HRESULT hr = OpenFolder(path, held);
    if (FAILED(hr)) return hr;
    hr = RemoveContents(path);
    if (FAILED(hr)) return hr;
  }
  HRESULT hr = ClearReadOnly(path, data.dwFileAttributes);
  if (FAILED(hr)) return hr;
  if (!RemoveDirectoryW(win::WidePath(path).c_str())) return win::LastError();
  return S_OK;
}

bool IsBadComponent(std::wstring_view c) { return c.empty() || c == L"." || c == L".."; }

}  // namespace

HRESULT RealFileSystem::MakeDirectory(const XEBUnicodeString& path, int /*is_private*/) {
  // A new folder takes the access rules of its parent; the user's own
  // folders (the temporary one among them) are already private to the user.
  const win::WidePath wide(path);
  if (!wide.ok()) return E_INVALIDARG;
  if (!CreateDirectoryW(wide.c_str(), nullptr)) return win::LastError();
  return S_OK;
}

HRESULT RealFileSystem::RemoveDirectoryR(const XEBUnicodeString& path) {
  const win::WidePath wide(path, win::TrailingSeparators::kDrop);
  if (!wide.ok()) return E_INVALIDARG;
  if (wide.view().empty()) return win::ResultFromWin32(ERROR_INVALID_NAME);
  return RemoveTree(std::wstring(wide.view()));
}

HRESULT RealFileSystem::RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                               const XEBUnicodeString& relative) {
  const win::WidePath base_path(base, win::TrailingSeparators::kDrop);
  const win::WidePath relative_path(relative);
  if (!base_path.ok() || !relative_path.ok()) return E_INVALIDARG;
  std::wstring folder(base_path.view());
  const std::wstring_view rest = relative_path.view();
  std::vector<std::wstring> components;
  for (std::size_t start = 0;;) {
    std::size_t end = start;
    while (end < rest.size() && !win::IsSeparator(rest[end])) ++end;
    components.emplace_back(rest, start, end - start);
    if (IsBadComponent(components.back())) return E_INVALIDARG;
    if (end == rest.size()) break;
    start = end + 1;
  }
  if (folder.empty()) return E_INVALIDARG;
  // The base may itself be reached through a link; below it, nothing is.
  std::vector<Handle> held(1);
  held[0] = Handle(CreateFileW(win::WidePath(folder).c_str(), FILE_LIST_DIRECTORY,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!held[0].valid()) return win::LastError();
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    if (!win::IsSeparator(folder.back())) folder += L'\\';
    folder += components[i];
    held.emplace_back();
    const HRESULT hr = OpenFolder(folder, held.back());
    if (FAILED(hr)) return hr;
  }
  if (!win::IsSeparator(folder.back())) folder += L'\\';
  folder += components.back();
  return RemoveTree(folder);
}

HRESULT RealFileSystem::GetTempDirectory(XEBUnicodeString*& temp) {
  // GetTempPathW answers with a final backslash, and needs MAX_PATH + 1.
  std::wstring buffer(MAX_PATH + 1, L'\0');
  DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length > buffer.size()) {
    buffer.assign(length, L'\0');
    length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length > buffer.size()) return win::LastError();
  buffer.resize(length);
  temp = new XEBUnicodeString(win::FromWide(buffer));
  return S_OK;
}

}  // namespace xeb
