/*
 * Turns errno values into HRESULTs: a switch picks a Win32 error number for each errno it knows,
 * and a helper packs that number into a failure code. An errno without a case, even 0, gives
 * E_FAIL, so its number is lost to the caller.
 */
#include "linux/PosixError.h"

#include <cerrno>
#include <cstdint>

namespace xeb::posix {
namespace {

constexpr HRESULT FromWin32(std::uint32_t code) {
  // The mask keeps the code out of the upper half, which marks a Win32 failure: 2 gives
  // 0x80070002.
  return static_cast<HRESULT>(0x80070000u | (code & 0xFFFFu));
}

}  // namespace

HRESULT ResultFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return FromWin32(2);
    case ENOTDIR:
      return FromWin32(3);
    case EMFILE:
    case ENFILE:
      return FromWin32(4);
    case EACCES:
    case EPERM:
      return FromWin32(5);
    case EBADF:
      return FromWin32(6);
    case ENOMEM:
      return FromWin32(14);
    case EXDEV:
      return FromWin32(17);
    case EROFS:
      return FromWin32(19);
    case EINVAL:
      return FromWin32(87);
    case EOVERFLOW:
      return FromWin32(111);
    case ENOSPC:
      return FromWin32(112);
    case ENOTEMPTY:
      return FromWin32(145);
    case EBUSY:
      return FromWin32(170);
    case EEXIST:
      return FromWin32(183);
    case ENAMETOOLONG:
      return FromWin32(206);
    case EIO:
      return FromWin32(1117);
    case EDQUOT:
      return FromWin32(1295);
    case ELOOP:
      return FromWin32(1921);
    default:
      return E_FAIL;
  }
}

HRESULT LastError() { return ResultFromErrno(errno); }

}  // namespace xeb::posix
