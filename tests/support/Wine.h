// Whether a test of the Windows build runs under Wine, where a few things
// are not as on Windows: a file's creation time follows its last write, and
// the superuser may open a read-only file for writing.
#pragma once

#if defined(_WIN32)
#include <windows.h>

namespace hfs_test {

inline bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace hfs_test
#endif
