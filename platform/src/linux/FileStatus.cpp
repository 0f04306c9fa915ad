// File status and access on POSIX.
//
// The status comes from statx(2) so that the birth time can be asked for:
// st_ctime (and st_ctim) hold the birth time where the file system records
// one (ext4, btrfs, xfs, tmpfs since Linux 5.18...), otherwise the time of
// the last modification, the closest stand-in for a creation time that stays
// put when only the file's attributes change. The other fields are those of
// stat(2). On 64-bit Linux struct stat holds any file size, so the short
// record never overflows here: XEB_E_BUFFER_OVERFLOW reaches callers only
// through a test's seam.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <limits>

#include "NarrowPath.h"
#include "RealServices.h"
#include "linux/PosixError.h"

namespace xeb {
namespace {

constexpr int kFollowFinalLink = 1;

HRESULT StatPath(const XEBUnicodeString& path, struct stat& record, int flags) {
  if (flags != 0 && flags != kFollowFinalLink) return E_INVALIDARG;
  const NarrowPath narrow(path);
  if (!narrow.ok()) return E_INVALIDARG;
  struct statx sx;  // written whole by the call, so not zeroed first
  const int at_flags = flags == kFollowFinalLink ? 0 : AT_SYMLINK_NOFOLLOW;
  if (statx(AT_FDCWD, narrow.c_str(), at_flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    return posix::LastError();
  }
  if (sx.stx_size > static_cast<unsigned long long>(std::numeric_limits<off_t>::max())) {
    return XEB_E_BUFFER_OVERFLOW;
  }
  struct stat out {};
  out.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
  out.st_ino = sx.stx_ino;
  out.st_mode = sx.stx_mode;
  out.st_nlink = sx.stx_nlink;
  out.st_uid = sx.stx_uid;
  out.st_gid = sx.stx_gid;
  out.st_size = static_cast<off_t>(sx.stx_size);
  out.st_blksize = static_cast<blksize_t>(sx.stx_blksize);
  out.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
  out.st_atim.tv_sec = sx.stx_atime.tv_sec;
  out.st_atim.tv_nsec = sx.stx_atime.tv_nsec;
  out.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
  out.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
  const struct statx_timestamp& created =
      (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_mtime;
  out.st_ctim.tv_sec = created.tv_sec;
  out.st_ctim.tv_nsec = created.tv_nsec;
  record = out;
  return S_OK;
}

}  // namespace

HRESULT RealFileSystem::FileStat(const XEBUnicodeString& path, struct stat& record, int flags) {
  return StatPath(path, record, flags);
}

HRESULT RealFileSystem::FileStat64(const XEBUnicodeString& path, XEBStat64& record, int flags) {
  return StatPath(path, record, flags);
}

XEBLibStatus RealFileSystem::GetFileInfo(const XEBUnicodeString& path, struct stat& record) {
  // Something is there when the path resolves, or when it is a link whose
  // target is missing: a folder could not be created there either.
  const NarrowPath narrow(path);
  if (!narrow.ok()) return -1;
  if (stat(narrow.c_str(), &record) == 0 || lstat(narrow.c_str(), &record) == 0) return 0;
  return -1;
}

HRESULT RealFileSystem::FileAccess(const XEBUnicodeString& path, int mode, int flags) {
  if (flags != 0 || (mode & ~(XEB_ACCESS_READ | XEB_ACCESS_WRITE)) != 0) return E_INVALIDARG;
  int how = F_OK;
  if ((mode & XEB_ACCESS_READ) != 0) how |= R_OK;
  if ((mode & XEB_ACCESS_WRITE) != 0) how |= W_OK;
  const NarrowPath narrow(path);
  if (!narrow.ok()) return E_INVALIDARG;
  if (access(narrow.c_str(), how) != 0) return posix::LastError();
  return S_OK;
}

HRESULT RealFileSystem::MayCreateIn(const XEBUnicodeString& path) {
  const NarrowPath narrow(path);
  if (!narrow.ok()) return E_INVALIDARG;
  struct stat record {};
  if (stat(narrow.c_str(), &record) != 0) return posix::LastError();
  if (!S_ISDIR(record.st_mode)) return XEB_E_DIRECTORY;
  // Creating an entry needs write and search permission on the folder; the
  // effective identity is the one that would create it.
  if (faccessat(AT_FDCWD, narrow.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return posix::LastError();
  }
  return S_OK;
}

}  // namespace xeb
