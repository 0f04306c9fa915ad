// File status and access on Windows, from the file system's own attributes.
//
// The record is filled as the C runtime's _wstat64 fills it (the same mode
// bits, drive number, times and size), but from GetFileAttributesExW and,
// where a final link is followed, from a handle on its target: the runtime's
// call always follows a link, refuses the long form of a path ("\\?\") on
// older runtimes, and cannot describe a link itself.
//
// The short record is the runtime's struct stat, whose st_size is 32 bits: a
// file of 2 GiB or more cannot be described by it, and the query fails with
// EOVERFLOW (XEB_E_BUFFER_OVERFLOW) where the runtime would cut the size.
// st_ctime is the creation time that Windows records for every file.
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cwctype>
#include <limits>
#include <string>
#include <string_view>

#include "PathRules.h"
#include "RealServices.h"
#include "windows/ScopedHandle.h"
#include "windows/WidePath.h"
#include "windows/WinSupport.h"

namespace xeb {
namespace {

constexpr int kFollowFinalLink = 1;

// The type bits of a symbolic link, as POSIX's S_IFLNK.
constexpr unsigned kLinkType = 0xA000;

// What a status query learns of one entry.
struct Entry {
  DWORD attributes = 0;
  FILETIME created{}, accessed{}, written{};
  std::uint64_t size = 0;
  bool link = false;  // a symbolic link or junction described as itself
};

// Nothing at the path, whichever way Windows says it, is ERROR_FILE_NOT_FOUND
// (the runtime's ENOENT); other failures keep their number.
HRESULT StatusFailure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
      return win::ResultFromWin32(ERROR_FILE_NOT_FOUND);
    default:
      return win::ResultFromWin32(error);
  }
}

std::int64_t UnixSeconds(const FILETIME& time) {
  const std::uint64_t ticks = std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
  constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;  // 100 ns units
  return (static_cast<std::int64_t>(ticks) - kTicksTo1970) / 10000000;
}

// The entry at path: the link itself for a symbolic link or junction when
// follow is false, what it leads to when follow is true.
HRESULT QueryEntry(const win::WidePath& path, bool follow, Entry& entry) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return StatusFailure(GetLastError());
  }
  entry.attributes = data.dwFileAttributes;
  entry.created = data.ftCreationTime;
  entry.accessed = data.ftLastAccessTime;
  entry.written = data.ftLastWriteTime;
  entry.size = std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return S_OK;
  if (!follow) {
    // The entry of its folder carries the reparse tag: a name surrogate
    // (symbolic link, junction) is a link; other reparse points (placeholders
    // of cloud files, deduplicated files) are the files they stand for.
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return StatusFailure(GetLastError());
    FindClose(search);
    entry.link = IsReparseTagNameSurrogate(found.dwReserved0);
    return S_OK;
  }
  const win::ScopedHandle target(CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!target.valid()) return StatusFailure(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(target.get(), &info)) return StatusFailure(GetLastError());
  entry.attributes = info.dwFileAttributes;
  entry.created = info.ftCreationTime;
  entry.accessed = info.ftLastAccessTime;
  entry.written = info.ftLastWriteTime;
  entry.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  return S_OK;
}

bool IsProgramName(std::wstring_view path) {
  const std::size_t dot = path.find_last_of(L".\\/");
  if (dot == std::wstring_view::npos || path[dot] != L'.' || path.size() - dot != 4) return false;
  wchar_t extension[4] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    extension[i] = static_cast<wchar_t>(std::towlower(path[dot + 1 + i]));
  }
  const std::wstring_view e(extension, 3);
  return e == L"exe" || e == L"com" || e == L"bat" || e == L"cmd";
}

// The drive number of the runtime's st_dev: 0 for A:, 2 for C:, the current
// drive for a path without one.
unsigned DriveNumber(std::wstring_view path) {
  if (path.size() >= 6 && path.substr(0, 4) == L"\\\\?\\" && path[5] == L':') {
    path.remove_prefix(4);
  }
  if (path.size() >= 2 && path[1] == L':') {
    return static_cast<unsigned>(std::towupper(path[0]) - L'A');
  }
  wchar_t current[MAX_PATH + 1] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, current);
  if (length >= 2 && length <= MAX_PATH && current[1] == L':') {
    return static_cast<unsigned>(std::towupper(current[0]) - L'A');
  }
  return 0;
}

// The long status of path; fails with a result code.
HRESULT StatPath(const XEBUnicodeString& path, XEBStat64& record, bool follow) {
  const win::WidePath wide(path, win::TrailingSeparators::kDrop);
  if (!wide.ok()) return E_INVALIDARG;
  Entry entry;
  const HRESULT hr = QueryEntry(wide, follow, entry);
  if (FAILED(hr)) return hr;
  unsigned mode = _S_IREAD;
  if ((entry.attributes & FILE_ATTRIBUTE_READONLY) == 0) mode |= _S_IWRITE;
  if (entry.link) {
    mode |= kLinkType;
  } else if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    mode |= _S_IFDIR | _S_IEXEC;
  } else {
    mode |= _S_IFREG;
    if (IsProgramName(wide.view())) mode |= _S_IEXEC;
  }
  // The owner's bits stand for the group and the others too.
  mode |= (mode & 0700) >> 3 | (mode & 0700) >> 6;
  XEBStat64 out{};
  out.st_mode = static_cast<unsigned short>(mode);
  out.st_dev = out.st_rdev = DriveNumber(wide.view());
  out.st_nlink = 1;
  out.st_size = static_cast<__int64>(entry.size);
  out.st_atime = UnixSeconds(entry.accessed);
  out.st_mtime = UnixSeconds(entry.written);
  out.st_ctime = UnixSeconds(entry.created);
  record = out;
  return S_OK;
}

// The short record of a long one, or EOVERFLOW when the size does not fit.
int ToShort(const XEBStat64& in, struct stat& out) {
  if (in.st_size < 0 || in.st_size > std::numeric_limits<_off_t>::max()) return EOVERFLOW;
  struct stat record {};
  record.st_dev = in.st_dev;
  record.st_ino = in.st_ino;
  record.st_mode = in.st_mode;
  record.st_nlink = in.st_nlink;
  record.st_uid = in.st_uid;
  record.st_gid = in.st_gid;
  record.st_rdev = in.st_rdev;
  record.st_size = static_cast<_off_t>(in.st_size);
  record.st_atime = in.st_atime;
  record.st_mtime = in.st_mtime;
  record.st_ctime = in.st_ctime;
  out = record;
  return 0;
}

}  // namespace

HRESULT RealFileSystem::FileStat(const XEBUnicodeString& path, struct stat& record, int flags) {
  if (flags != 0 && flags != kFollowFinalLink) return E_INVALIDARG;
  XEBStat64 full{};
  const HRESULT hr = StatPath(path, full, flags == kFollowFinalLink);
  if (FAILED(hr)) return hr;
  if (const int error = ToShort(full, record); error != 0) return ResultFromErrno(error);
  return S_OK;
}

HRESULT RealFileSystem::FileStat64(const XEBUnicodeString& path, XEBStat64& record, int flags) {
  if (flags != 0 && flags != kFollowFinalLink) return E_INVALIDARG;
  return StatPath(path, record, flags == kFollowFinalLink);
}

XEBLibStatus RealFileSystem::GetFileInfo(const XEBUnicodeString& path, struct stat& record) {
  // Something is there when the path resolves, or when it is a link whose
  // target is missing: a folder could not be created there either.
  XEBStat64 full{};
  if (FAILED(StatPath(path, full, true)) && FAILED(StatPath(path, full, false))) return -1;
  // Something is there even when its size does not fit the record: the
  // record then says the largest size it can.
  if (ToShort(full, record) != 0) {
    full.st_size = std::numeric_limits<_off_t>::max();
    ToShort(full, record);
  }
  return 0;
}

HRESULT RealFileSystem::FileAccess(const XEBUnicodeString& path, int mode, int flags) {
  if (flags != 0 || (mode & ~(XEB_ACCESS_READ | XEB_ACCESS_WRITE)) != 0) return E_INVALIDARG;
  const win::WidePath wide(path, win::TrailingSeparators::kDrop);
  if (!wide.ok()) return E_INVALIDARG;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return StatusFailure(GetLastError());
  // As the runtime's _waccess: write access is refused to anything with the
  // read-only attribute, whoever asks.
  if ((mode & XEB_ACCESS_WRITE) != 0 && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return XEB_E_ACCESS_DENIED;
  }
  return S_OK;
}

HRESULT RealFileSystem::MayCreateIn(const XEBUnicodeString& path) {
  const win::WidePath wide(path, win::TrailingSeparators::kDrop);
  if (!wide.ok()) return E_INVALIDARG;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return StatusFailure(GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return XEB_E_DIRECTORY;
  // The read-only attribute of a folder does not stop creation in it, and
  // the access lists decide the rest: only a trial creation tells. The trial
  // file is deleted by the system when its handle closes.
  std::wstring folder(wide.view());
  if (!IsNativeSeparator(folder.back())) folder.push_back(L'\\');
  static std::atomic<unsigned> trial{0};
  for (int attempt = 0; attempt < 16; ++attempt) {
    const win::WidePath probe(folder + L".hfs-create-trial-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(trial.fetch_add(1)));
    const win::ScopedHandle handle(CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (handle.valid()) return S_OK;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return win::ResultFromWin32(error);
    }
  }
  return win::ResultFromWin32(ERROR_FILE_EXISTS);
}

}  // namespace xeb
