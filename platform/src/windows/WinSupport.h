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

// The wide form of a path, or false when it holds a NUL, which would end the
// path early at the system's door and name another file.
bool ToWide(const XEBUnicodeString& path, std::wstring& wide);
bool ToWide(std::string_view narrow, std::wstring& wide);

// The narrow (UTF-8, an unpaired surrogate as its WTF-8 bytes) form of wide
// text.
std::string ToNarrow(std::wstring_view wide);

// A new platform string holding wide text.
XEBUnicodeString FromWide(std::wstring_view wide);

inline bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// path without trailing separators, except the one of a root ("\", "C:\"):
// the runtime's status calls refuse "C:\dir\".
std::wstring WithoutTrailingSeparators(std::wstring path);

}  // namespace xeb::win
