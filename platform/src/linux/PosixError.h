// errno after a failed system call, as a result code.
#pragma once

#include <cerrno>

#include "ErrnoResults.h"

namespace xeb::posix {

// ResultFromErrno(errno).
inline HRESULT LastError() { return ResultFromErrno(errno); }

}  // namespace xeb::posix
