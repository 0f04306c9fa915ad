// File status and access on Windows, through the C runtime's wide calls.
//
// The short record is the runtime's struct stat, whose st_size is 32 bits: a
// file of 2 GiB or more cannot be described by it, and the query fails with
// EOVERFLOW (XEB_E_BUFFER_OVERFLOW) where the runtime would cut the size.
// st_ctime is the creation time that Windows records for every file.
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "RealServices.h"
#include "windows/WinSupport.h"

namespace xeb {
namespace {

constexpr int kFollowFinalLink = 1;

// The long status of path; fails with a result code.
HRESULT StatPath(const XEBUnicodeString& path, XEBStat64& record) {
  std::wstring wide;
  if (!win::ToWide(path, wide)) return XEB_E_INVALID_NAME;
  wide = win::WithoutTrailingSeparators(std::move(wide));
  XEBStat64 out{};
  if (_wstat64(wide.c_str(), &out) != 0) return ResultFromErrno(errno);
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
  const HRESULT hr = StatPath(path, full);
  if (FAILED(hr)) return hr;
  if (const int error = ToShort(full, record); error != 0) return ResultFromErrno(error);
  return S_OK;
}

HRESULT RealFileSystem::FileStat64(const XEBUnicodeString& path, XEBStat64& record, int flags) {
  if (flags != 0 && flags != kFollowFinalLink) return E_INVALIDARG;
  return StatPath(path, record);
}

XEBLibStatus RealFileSystem::GetFileInfo(const XEBUnicodeString& path, struct stat& record) {
  XEBStat64 full{};
  if (FAILED(StatPath(path, full))) return -1;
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
  std::wstring wide;
  if (!win::ToWide(path, wide)) return XEB_E_INVALID_NAME;
  // The runtime refuses write access (mode 2) to a file with the read-only
  // attribute, whoever asks.
  if (_waccess(win::WithoutTrailingSeparators(std::move(wide)).c_str(), mode) != 0) {
    return ResultFromErrno(errno);
  }
  return S_OK;
}

}  // namespace xeb
