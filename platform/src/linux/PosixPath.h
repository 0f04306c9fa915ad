// Paths handed to the system calls.
#pragma once

#include "platform/XEBUnicodeString.h"

namespace xeb::posix {

// The narrow form of path for a system call, or null when path holds a NUL
// character: the call would see only the part in front of it and act on
// another file.
inline const char* NativePath(const XEBUnicodeString& path) {
  return path.Utf16().find(u'\0') == std::u16string::npos ? path.ConvertToChar() : nullptr;
}

}  // namespace xeb::posix
