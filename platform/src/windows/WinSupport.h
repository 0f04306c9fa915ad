// What the Windows sources share: wide paths and the one translation from
// Win32 errors to the platform's result codes (the C runtime's errno values
// go through the portable table, ErrnoResults.h).
#pragma once

#include <string>
#include <string_view>

#include "ErrnoResults.h"
#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

namespace xeb::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

// HRESULT_FROM_WIN32 of a Win32 error number; 0 (no error recorded) gives
// E_FAIL, since it only reaches here from a call that failed.
HRESULT ResultFromWin32(unsigned long error);

// ResultFromWin32(GetLastError()).
HRESULT LastError();

// The wide form of narrow text that is not a path (a variable's name), or
// false when it holds a NUL. Paths go through WidePath (WidePath.h).
bool ToWide(std::string_view narrow, std::wstring& wide);

// The narrow (UTF-8, an unpaired surrogate as its WTF-8 bytes) form of wide
// text.
std::string ToNarrow(std::wstring_view wide);

// A new platform string holding wide text.
XEBUnicodeString FromWide(std::wstring_view wide);

// The value of the environment variable name as the process's environment
// holds it now (GetEnvironmentVariableW: a change made by
// SetEnvironmentVariableW counts, where the C runtime's _wgetenv keeps the
// copy it made at start-up). False when the variable is unset; value is then
// left as it was.
bool ReadVariable(const wchar_t* name, std::wstring& value);

}  // namespace xeb::win
