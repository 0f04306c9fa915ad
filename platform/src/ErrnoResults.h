// The one translation from errno values to the platform's result codes, for
// every operating system whose calls report through errno (on Windows, the C
// runtime's).
#pragma once

#include "platform/XEBResult.h"

namespace xeb {

// The result code of a failed call's errno, the one Windows itself reports
// for the same failure:
//
//   ENOENT                 XEB_E_FILE_NOT_FOUND
//   ENOTDIR                XEB_E_PATH_NOT_FOUND
//   EMFILE, ENFILE         XEB_E_TOO_MANY_OPEN_FILES
//   EACCES, EPERM          XEB_E_ACCESS_DENIED
//   EBADF                  XEB_E_INVALID_HANDLE
//   ENOMEM                 E_OUTOFMEMORY
//   EXDEV                  XEB_E_NOT_SAME_DEVICE
//   EROFS                  XEB_E_WRITE_PROTECT
//   EINVAL                 E_INVALIDARG
//   EOVERFLOW              XEB_E_BUFFER_OVERFLOW
//   ENOSPC                 XEB_E_DISK_FULL
//   ENOTEMPTY              XEB_E_DIR_NOT_EMPTY
//   EBUSY                  XEB_E_BUSY
//   EEXIST                 XEB_E_ALREADY_EXISTS
//   ENAMETOOLONG           XEB_E_FILENAME_EXCED_RANGE
//   EIO                    XEB_E_IO_DEVICE
//   EDQUOT                 XEB_E_DISK_QUOTA_EXCEEDED   (where the system has it)
//   ELOOP                  XEB_E_CANT_RESOLVE_FILENAME
//
// Any other errno (and 0, which no failing call should leave) gives E_FAIL.
HRESULT ResultFromErrno(int error);

}  // namespace xeb
