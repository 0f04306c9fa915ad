/*
 * Translates errno values through a constant table that one function scans from the top, so a new
 * translation needs only a new row.
 */
#include "ErrnoResults.h"

#include <cerrno>

namespace xeb {
namespace {

struct ErrnoResult {
  int error;
  HRESULT result;
};

// Rows need no order; if an errno stood in two, the earlier would win.
constexpr ErrnoResult kErrnoResults[] = {
    {ENOENT, XEB_E_FILE_NOT_FOUND},
    {ENOTDIR, XEB_E_PATH_NOT_FOUND},
    {EMFILE, XEB_E_TOO_MANY_OPEN_FILES},
    {ENFILE, XEB_E_TOO_MANY_OPEN_FILES},
    {EACCES, XEB_E_ACCESS_DENIED},
    {EPERM, XEB_E_ACCESS_DENIED},
    {EBADF, XEB_E_INVALID_HANDLE},
    {ENOMEM, E_OUTOFMEMORY},
    {EXDEV, XEB_E_NOT_SAME_DEVICE},
    {EROFS, XEB_E_WRITE_PROTECT},
    {EINVAL, E_INVALIDARG},
    {EOVERFLOW, XEB_E_BUFFER_OVERFLOW},
    {ENOSPC, XEB_E_DISK_FULL},
    {ENOTEMPTY, XEB_E_DIR_NOT_EMPTY},
    {EBUSY, XEB_E_BUSY},
    {EEXIST, XEB_E_ALREADY_EXISTS},
    {ENAMETOOLONG, XEB_E_FILENAME_EXCED_RANGE},
    {EIO, XEB_E_IO_DEVICE},
#ifdef EDQUOT
    {EDQUOT, XEB_E_DISK_QUOTA_EXCEEDED},
#endif
    {ELOOP, XEB_E_CANT_RESOLVE_FILENAME},
};

}  // namespace

HRESULT ResultFromErrno(int error) {
  for (const ErrnoResult& known : kErrnoResults) {
    // EPERM, for example, passes five rows and matches the sixth, giving XEB_E_ACCESS_DENIED just
    // as EACCES does.
    if (known.error == error) return known.result;
  }
  // Even 0 ends here as a failure, so call this only once a call is known to have failed.
  return E_FAIL;
}

}  // namespace xeb
