// The one translation from errno values to the platform's result codes.
#pragma once

#include "platform/XEBResult.h"

namespace xeb::posix {

// ERROR_INSUFFICIENT_BUFFER as a result code: a name that does not fit the
// caller's buffer.
inline constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007AL);

// ERROR_ACCESS_DENIED as a result code.
inline constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005L);

// The result code of a failed system call's errno. Failures that Windows
// knows by a number come back as 0x8007xxxx with that number:
//
//   ENOENT                 2     ERROR_FILE_NOT_FOUND
//   ENOTDIR                3     ERROR_PATH_NOT_FOUND
//   EMFILE, ENFILE         4     ERROR_TOO_MANY_OPEN_FILES
//   EACCES, EPERM          5     ERROR_ACCESS_DENIED
//   EBADF                  6     ERROR_INVALID_HANDLE
//   ENOMEM                14     ERROR_OUTOFMEMORY (E_OUTOFMEMORY)
//   EXDEV                 17     ERROR_NOT_SAME_DEVICE
//   EROFS                 19     ERROR_WRITE_PROTECT
//   EINVAL                87     ERROR_INVALID_PARAMETER (E_INVALIDARG)
//   EOVERFLOW            111     ERROR_BUFFER_OVERFLOW
//   ENOSPC               112     ERROR_DISK_FULL
//   ENOTEMPTY            145     ERROR_DIR_NOT_EMPTY
//   EBUSY                170     ERROR_BUSY
//   EEXIST               183     ERROR_ALREADY_EXISTS
//   ENAMETOOLONG         206     ERROR_FILENAME_EXCED_RANGE
//   EIO                 1117     ERROR_IO_DEVICE
//   EDQUOT              1295     ERROR_DISK_QUOTA_EXCEEDED
//   ELOOP               1921     ERROR_CANT_RESOLVE_FILENAME
//
// Any other errno (and 0, which no failing call should leave) gives E_FAIL.
HRESULT ResultFromErrno(int error);

// ResultFromErrno(errno).
HRESULT LastError();

}  // namespace xeb::posix
