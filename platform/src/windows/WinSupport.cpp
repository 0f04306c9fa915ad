#include "windows/WinSupport.h"

#include <windows.h>

#include <cerrno>

#include "Utf.h"

namespace xeb::win {

HRESULT ResultFromWin32(unsigned long error) {
  if (error == ERROR_SUCCESS) return E_FAIL;
  return HRESULT_FROM_WIN32(error);
}

HRESULT LastError() { return ResultFromWin32(GetLastError()); }

HRESULT ResultFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ResultFromWin32(ERROR_FILE_NOT_FOUND);
    case ENOTDIR:
      return ResultFromWin32(ERROR_PATH_NOT_FOUND);
    case EMFILE:
    case ENFILE:
      return ResultFromWin32(ERROR_TOO_MANY_OPEN_FILES);
    case EACCES:
    case EPERM:
      return ResultFromWin32(ERROR_ACCESS_DENIED);
    case EBADF:
      return ResultFromWin32(ERROR_INVALID_HANDLE);
    case ENOMEM:
      return E_OUTOFMEMORY;
    case EXDEV:
      return ResultFromWin32(ERROR_NOT_SAME_DEVICE);
    case EROFS:
      return ResultFromWin32(ERROR_WRITE_PROTECT);
    case EINVAL:
      return E_INVALIDARG;
    case EOVERFLOW:
      return XEB_E_BUFFER_OVERFLOW;
    case ENOSPC:
      return ResultFromWin32(ERROR_DISK_FULL);
    case ENOTEMPTY:
      return ResultFromWin32(ERROR_DIR_NOT_EMPTY);
    case EBUSY:
      return ResultFromWin32(ERROR_BUSY);
    case EEXIST:
      return ResultFromWin32(ERROR_ALREADY_EXISTS);
    case ENAMETOOLONG:
      return ResultFromWin32(ERROR_FILENAME_EXCED_RANGE);
    case EIO:
      return ResultFromWin32(ERROR_IO_DEVICE);
    default:
      return E_FAIL;
  }
}

bool ToWide(std::string_view narrow, std::wstring& wide) {
  if (narrow.find('\0') != std::string_view::npos) return false;
  std::u16string units;
  utf::AppendNarrow(narrow, units);
  wide.assign(units.begin(), units.end());
  return true;
}

std::string ToNarrow(std::wstring_view wide) {
  std::string narrow;
  utf::AppendToNarrow(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()), narrow);
  return narrow;
}

XEBUnicodeString FromWide(std::wstring_view wide) {
  return XEBUnicodeString::FromUtf16(std::u16string(wide.begin(), wide.end()));
}

}  // namespace xeb::win
