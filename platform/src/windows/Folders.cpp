// Folder creation and removal, and the temporary directory, on Windows.
//
// Removal never follows a junction or a symbolic link: every folder is
// opened with FILE_FLAG_OPEN_REPARSE_POINT and checked through its handle
// before it is entered, and a reparse point met inside the tree is removed as
// the link it is (RemoveDirectoryW or DeleteFileW on the link itself), its
// target kept. Each folder on the way stays open, without FILE_SHARE_DELETE,
// until its content is gone, so nobody can rename it away and put a link in
// its place while the removal runs; the folders on the way wait in a list on
// the heap, never on the call stack. Read-only entries have that attribute
// cleared first: Windows refuses to delete them otherwise.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "PathRules.h"
#include "RealServices.h"
#include "SystemRules.h"
#include "windows/ScopedHandle.h"
#include "windows/WidePath.h"
#include "windows/WinSupport.h"

namespace xeb {
namespace {

using win::ScopedHandle;

// Opens the folder at path itself, never what a link there points to. A
// reparse point is refused with ERROR_ACCESS_DENIED, something that is not a
// folder with ERROR_DIRECTORY.
HRESULT OpenFolder(const std::wstring& path, ScopedHandle& folder) {
  ScopedHandle h(CreateFileW(win::WidePath(path).c_str(),
                             FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return win::LastError();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.get(), &info)) return win::LastError();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return XEB_E_ACCESS_DENIED;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return XEB_E_DIRECTORY;
  }
  folder = std::move(h);
  return S_OK;
}

// Clears the read-only attribute of the entry at path (a link: of the link
// itself, through a handle that does not follow it).
HRESULT ClearReadOnly(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return S_OK;
  ScopedHandle h(CreateFileW(win::WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return win::LastError();
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  basic.FileAttributes = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic)) {
    return win::LastError();
  }
  return S_OK;
}

bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Removes the entry at path as itself, never entering it: a file, or a link
// (a folder link, junction or directory symbolic link, with
// RemoveDirectoryW; anything else with DeleteFileW), its target kept.
HRESULT RemoveAsItself(const std::wstring& path, DWORD attributes) {
  const HRESULT hr = ClearReadOnly(path, attributes);
  if (FAILED(hr)) return hr;
  const win::WidePath wide(path);
  const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(wide.c_str())
                                                                    : DeleteFileW(wide.c_str());
  if (removed || IsGone(GetLastError())) return S_OK;
  return win::LastError();
}

bool IsRealFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// A sub-folder listed but not yet entered.
struct Listed {
  std::wstring name;
  DWORD attributes;
};

// One folder of the removal: held open until its content is gone, its
// sub-folders waiting on the heap, and the length of its path in the one
// path buffer of the walk.
struct Level {
  ScopedHandle held;
  DWORD attributes = 0;
  std::size_t end = 0;
  std::vector<Listed> folders;
  HRESULT first = S_OK;  // the first failure inside it
};

// Opens the folder at path (a link or a file there is refused) and removes
// from it at once what is not a folder to enter; the sub-folders are listed
// into level. An entry that cannot go is left, and the rest still goes.
HRESULT EnterFolder(const std::wstring& path, DWORD attributes, Level& level) {
  HRESULT hr = OpenFolder(path, level.held);
  if (FAILED(hr)) return hr;
  level.attributes = attributes;
  level.end = path.size();
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(win::WidePath(path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? S_OK : win::LastError();
  }
  do {
    if (IsDotOrDotDot(found.cFileName)) continue;
    if (IsRealFolder(found.dwFileAttributes)) {
      level.folders.push_back({found.cFileName, found.dwFileAttributes});
      continue;
    }
    hr = RemoveAsItself(path + L"\\" + found.cFileName, found.dwFileAttributes);
    if (FAILED(hr) && SUCCEEDED(level.first)) level.first = hr;
  } while (FindNextFileW(search, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES && SUCCEEDED(level.first)) {
    level.first = win::LastError();
  }
  FindClose(search);
  return S_OK;
}

// What entering the listed sub-folder at path answered, made final: gone
// since it was listed is done; a link or a file put in its place goes as
// itself, never entered.
HRESULT AfterRefusedEntry(const std::wstring& path, HRESULT hr) {
  if (hr == win::ResultFromWin32(ERROR_FILE_NOT_FOUND) ||
      hr == win::ResultFromWin32(ERROR_PATH_NOT_FOUND)) {
    return S_OK;
  }
  if (hr == XEB_E_ACCESS_DENIED || hr == XEB_E_DIRECTORY) {
    const DWORD now = GetFileAttributesW(win::WidePath(path).c_str());
    if (now != INVALID_FILE_ATTRIBUTES && !IsRealFolder(now)) return RemoveAsItself(path, now);
  }
  return hr;
}

// Removes the folder at path with its content; a link or a file there is
// refused. The walk goes down into one sub-folder at a time and back up when
// it is empty, keeping the folders on the way in a list on the heap: the
// depth of the tree (some 16,000 levels fit in a \\?\ path of 32,767 units)
// never reaches the call stack.
HRESULT RemoveTree(std::wstring path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win::WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    return win::LastError();
  }
  std::vector<Level> levels(1);
  HRESULT hr = EnterFolder(path, data.dwFileAttributes, levels.back());
  if (FAILED(hr)) return hr;
  for (;;) {
    Level& level = levels.back();
    if (!level.folders.empty()) {
      const Listed next = std::move(level.folders.back());
      level.folders.pop_back();
      path.resize(level.end);
      path += L'\\';
      path += next.name;
      Level inner;
      hr = EnterFolder(path, next.attributes, inner);
      if (SUCCEEDED(hr)) {
        levels.push_back(std::move(inner));
        continue;
      }
      hr = AfterRefusedEntry(path, hr);
      if (FAILED(hr) && SUCCEEDED(level.first)) level.first = hr;
      continue;
    }
    // Its content is gone (or has failed): let it go and remove it.
    path.resize(level.end);
    const DWORD attributes = level.attributes;
    hr = level.first;
    levels.pop_back();
    if (SUCCEEDED(hr)) hr = ClearReadOnly(path, attributes);
    if (SUCCEEDED(hr) && !RemoveDirectoryW(win::WidePath(path).c_str())) hr = win::LastError();
    if (levels.empty()) return hr;
    if (FAILED(hr) && SUCCEEDED(levels.back().first)) levels.back().first = hr;
  }
}

// The file identity of what handle holds.
bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// Opens the folder at path for search, following links in its spelling.
ScopedHandle OpenAnchor(const std::wstring& path) {
  return ScopedHandle(CreateFileW(win::WidePath(path).c_str(),
                                  FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool IsRootOrHome(const std::wstring& path, HANDLE folder) {
  std::wstring volume(path.size() + MAX_PATH + 1, L'\0');
  if (GetVolumePathNameW(win::WidePath(path).c_str(), volume.data(),
                         static_cast<DWORD>(volume.size()))) {
    volume.resize(wcslen(volume.c_str()));
    const ScopedHandle root = OpenAnchor(volume);
    if (root.valid() && SameFile(root.get(), folder)) return true;
  }
  std::wstring home;
  if (!win::ReadVariable(L"USERPROFILE", home) || home.empty()) return false;
  const ScopedHandle profile = OpenAnchor(home);
  return profile.valid() && SameFile(profile.get(), folder);
}

// base opened, and the folders of relative but its last component opened in
// turn beneath it, each refused when it is a link; they stay open (without
// delete sharing, so none can be renamed away) as long as held lives. path
// ends as base\relative.
HRESULT WalkBeneath(const XEBUnicodeString& base, const XEBUnicodeString& relative,
                    std::vector<ScopedHandle>& held, std::wstring& path, bool refuse_root_or_home) {
  const win::WidePath base_path(base, win::TrailingSeparators::kDrop);
  const win::WidePath relative_path(relative);
  if (!base_path.ok() || !relative_path.ok()) return E_INVALIDARG;
  std::vector<std::wstring> components;
  if (!SplitComponents(relative_path.view(), components)) return E_INVALIDARG;
  path.assign(base_path.view());
  if (path.empty()) return E_INVALIDARG;
  // The base may itself be reached through a link; below it, nothing is.
  held.push_back(OpenAnchor(path));
  if (!held[0].valid()) return win::LastError();
  if (refuse_root_or_home && IsRootOrHome(path, held[0].get())) return XEB_E_ACCESS_DENIED;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (!IsNativeSeparator(path.back())) path += L'\\';
    path += components[i];
    if (i + 1 == components.size()) break;
    held.emplace_back();
    const HRESULT hr = OpenFolder(path, held.back());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Whether Windows would make a folder of another name than name, or none:
// it drops a final space or dot (so "x " and "x." make "x"), and a name whose
// base (up to the first dot, spaces before it dropped) is a device name
// names the device whatever follows ("nul.txt", "Con", "com1.tar.gz").
bool IsNameWindowsRewrites(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  if (name.back() == L' ' || name.back() == L'.') return true;
  std::wstring_view base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  wchar_t upper[4] = {};
  if (base.size() != 3 && base.size() != 4) return false;
  for (std::size_t i = 0; i < base.size(); ++i) {
    const wchar_t c = base[i];
    upper[i] = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
  }
  const std::wstring_view word(upper, 3);
  if (base.size() == 3) return word == L"CON" || word == L"PRN" || word == L"AUX" || word == L"NUL";
  // COM1 to COM9 and LPT1 to LPT9, also with the superscript digits 1, 2, 3.
  const wchar_t digit = upper[3];
  const bool port_digit = (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' ||
                          digit == L'\u00B2' || digit == L'\u00B3';
  return port_digit && (word == L"COM" || word == L"LPT");
}

// The last component of path, separators at its end not counted.
std::wstring_view LastComponent(std::wstring_view path) {
  while (!path.empty() && IsNativeSeparator(path.back())) path.remove_suffix(1);
  std::size_t start = path.size();
  while (start > 0 && !IsNativeSeparator(path[start - 1]) && path[start - 1] != L':') --start;
  return path.substr(start);
}

}  // namespace

HRESULT RealFileSystem::MakeDirectory(const XEBUnicodeString& path, int /*is_private*/) {
  // A new folder takes the access rules of its parent; the user's own
  // folders (the temporary one among them) are already private to the user.
  const win::WidePath wide(path);
  if (!wide.ok()) return E_INVALIDARG;
  // Refused, so that the path a caller hands on is the folder that exists.
  if (IsNameWindowsRewrites(LastComponent(wide.view()))) return E_INVALIDARG;
  if (!CreateDirectoryW(wide.c_str(), nullptr)) return win::LastError();
  return S_OK;
}

HRESULT RealFileSystem::RemoveDirectoryR(const XEBUnicodeString& path) {
  const win::WidePath wide(path, win::TrailingSeparators::kDrop);
  if (!wide.ok()) return E_INVALIDARG;
  if (wide.view().empty()) return XEB_E_INVALID_NAME;
  return RemoveTree(std::wstring(wide.view()));
}

HRESULT RealFileSystem::RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                               const XEBUnicodeString& relative) {
  std::vector<ScopedHandle> held;
  std::wstring path;
  const HRESULT hr = WalkBeneath(base, relative, held, path, true);
  if (FAILED(hr)) return hr;
  return RemoveTree(path);
}

HRESULT RealFileSystem::RemoveFileBeneath(const XEBUnicodeString& base,
                                          const XEBUnicodeString& name) {
  std::vector<ScopedHandle> held;
  std::wstring path;
  const HRESULT hr = WalkBeneath(base, name, held, path, false);
  if (FAILED(hr)) return hr;
  if (held.size() != 1) return E_INVALIDARG;  // more than one component
  const win::WidePath file(path);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return win::LastError();
  if ((attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return XEB_E_ACCESS_DENIED;
  }
  // DeleteFileW removes a link itself, never its target.
  if (DeleteFileW(file.c_str()) == 0) return win::LastError();
  return S_OK;
}

HRESULT RealFileSystem::MakeDirectoryBeneath(const XEBUnicodeString& base,
                                             const XEBUnicodeString& relative, int /*is_private*/) {
  const win::WidePath relative_path(relative);
  if (!relative_path.ok()) return E_INVALIDARG;
  std::vector<std::wstring> components;
  if (SplitComponents(relative_path.view(), components)) {
    for (const std::wstring& component : components) {
      if (IsNameWindowsRewrites(component)) return E_INVALIDARG;
    }
  }
  std::vector<ScopedHandle> held;
  std::wstring path;
  const HRESULT hr = WalkBeneath(base, relative, held, path, false);
  if (FAILED(hr)) return hr;
  if (!CreateDirectoryW(win::WidePath(path).c_str(), nullptr)) return win::LastError();
  return S_OK;
}

bool RealFileSystem::IsRootOrHomeFolder(const XEBUnicodeString& folder) {
  const win::WidePath wide(folder);
  if (!wide.ok() || wide.view().empty()) return false;
  const std::wstring path(wide.view());
  const ScopedHandle held = OpenAnchor(path);
  return held.valid() && IsRootOrHome(path, held.get());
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

namespace xeb {
namespace {

std::size_t LeadingSeparators(std::u16string_view path, std::size_t from) {
  while (from < path.size() && IsNativeSeparator(path[from])) ++from;
  return from;
}

// Where the component that starts at from ends, with the separators behind it.
std::size_t PastComponent(std::u16string_view path, std::size_t from) {
  while (from < path.size() && !IsNativeSeparator(path[from])) ++from;
  return LeadingSeparators(path, from);
}

bool StartsWithUnc(std::u16string_view rest) {
  const auto lower = [](char16_t c) { return static_cast<char16_t>(c | 0x20); };
  return rest.size() >= 4 && lower(rest[0]) == u'u' && lower(rest[1]) == u'n' &&
         lower(rest[2]) == u'c' && IsNativeSeparator(rest[3]);
}

}  // namespace

std::size_t RootLength(std::u16string_view path) {
  const bool two = path.size() >= 2 && IsNativeSeparator(path[0]) && IsNativeSeparator(path[1]);
  // \\?\ and \\.\ (the long and the device forms): a drive, UNC\server\share
  // or a device behind them.
  if (two && path.size() >= 4 && (path[2] == u'?' || path[2] == u'.') &&
      IsNativeSeparator(path[3])) {
    const std::u16string_view rest = path.substr(4);
    if (StartsWithUnc(rest)) return PastComponent(path, PastComponent(path, 8));
    if (rest.size() >= 2 && system::IsDriveLetter(rest[0]) && rest[1] == u':') {
      return LeadingSeparators(path, 6);
    }
    return PastComponent(path, 4);
  }
  // A share: \\server\share and the separators behind it.
  if (two) return PastComponent(path, PastComponent(path, 2));
  if (path.size() >= 2 && path[1] == u':') return LeadingSeparators(path, 2);
  return LeadingSeparators(path, 0);
}

bool ComparableForm(std::u16string_view path, std::u16string& form) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return false;
  std::wstring wide(path.begin(), path.end());
  // \\?\ hands a path to the file system as it stands: ".." there is a name,
  // which the full path below would wrongly take as a step back.
  bool verbatim = false;
  if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    wide.replace(0, 8, L"\\\\");
    verbatim = true;
  } else if (wide.rfind(L"\\\\?\\", 0) == 0) {
    wide.erase(0, 4);
    verbatim = true;
  }
  if (verbatim) {
    for (std::size_t start = 0; start <= wide.size();) {
      std::size_t end = start;
      while (end < wide.size() && !IsNativeSeparator(wide[end])) ++end;
      if (wide.compare(start, end - start, L"..") == 0) return false;
      start = end + 1;
    }
  }
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return false;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return false;
  form.assign(full.begin(), full.begin() + length);
  return true;
}

bool SameComponent(std::u16string_view a, std::u16string_view b) {
  // Ordinal, upper-cased: how the file system compares names.
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()),
                              static_cast<int>(a.size()),
                              reinterpret_cast<const wchar_t*>(b.data()),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace xeb
