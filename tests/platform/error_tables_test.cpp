// The platform's translations of the system's own error numbers, row by
// row: a real failure reaches only a few of them, so a swapped row would go
// unseen. Linked against the platform's objects, where the tables live.
#include <gtest/gtest.h>

#include <cerrno>

#include "ErrnoResults.h"
#include "platform/XEBResult.h"

#if defined(_WIN32)
#include <windows.h>

#include "windows/WinSupport.h"
#endif

namespace {

TEST(ErrorTablesTest, EachErrnoGivesTheCodeWindowsGivesForTheSameFailure) {
  struct Row {
    int error;
    HRESULT result;
  };
  const Row rows[] = {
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
      // Not in the table, and no error at all: a plain failure.
      {0, E_FAIL},
      {EAGAIN, E_FAIL},
      {-1, E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "errno " << row.error);
    EXPECT_EQ(xeb::ResultFromErrno(row.error), row.result);
  }
}

#if defined(_WIN32)
TEST(ErrorTablesTest, EachWin32ErrorKeepsItsNumber) {
  struct Row {
    unsigned long error;
    HRESULT result;
  };
  const Row rows[] = {
      {ERROR_FILE_NOT_FOUND, XEB_E_FILE_NOT_FOUND},
      {ERROR_PATH_NOT_FOUND, XEB_E_PATH_NOT_FOUND},
      {ERROR_ACCESS_DENIED, XEB_E_ACCESS_DENIED},
      {ERROR_DIR_NOT_EMPTY, XEB_E_DIR_NOT_EMPTY},
      {ERROR_NOT_SAME_DEVICE, XEB_E_NOT_SAME_DEVICE},
      {ERROR_DISK_FULL, XEB_E_DISK_FULL},
      {ERROR_SHARING_VIOLATION, static_cast<HRESULT>(0x80070020L)},
      // No error recorded: a failure all the same, never S_OK.
      {ERROR_SUCCESS, E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "Win32 error " << row.error);
    EXPECT_EQ(xeb::win::ResultFromWin32(row.error), row.result);
  }
}
#endif

}  // namespace
