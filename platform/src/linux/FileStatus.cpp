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
  // Field by field, in place: zeroing the whole record first (a rep stos)
  // costs more than the rest of this conversion. The C library's reserved
  // words are left as they were.
  record.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  record.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
  record.st_ino = sx.stx_ino;
  record.st_mode = sx.stx_mode;
  record.st_nlink = sx.stx_nlink;
  record.st_uid = sx.stx_uid;
  record.st_gid = sx.stx_gid;
  record.st_size = static_cast<off_t>(sx.stx_size);
  record.st_blksize = static_cast<blksize_t>(sx.stx_blksize);
  record.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
  record.st_atim.tv_sec = sx.stx_atime.tv_sec;
  record.st_atim.tv_nsec = sx.stx_atime.tv_nsec;
  record.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
  record.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
  const struct statx_timestamp& created =
      (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_mtime;
  record.st_ctim.tv_sec = created.tv_sec;
  record.st_ctim.tv_nsec = created.tv_nsec;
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
