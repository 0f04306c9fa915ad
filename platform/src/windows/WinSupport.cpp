/*
 * Bridges Windows's error codes, environment and UTF-16 text to the library's own types.
 */
#include "windows/WinSupport.h"

#include <windows.h>

#include "Utf.h"

namespace xeb::win {

HRESULT ResultFromWin32(unsigned long error) {
  // Converting ERROR_SUCCESS would give S_OK, and a failure would be reported as success.
  if (error == ERROR_SUCCESS) return E_FAIL;
  return HRESULT_FROM_WIN32(error);
}

// Call it right after the failing call, before another one overwrites the thread's error code.
HRESULT LastError() { return ResultFromWin32(GetLastError()); }

// Loops because the variable can grow between two calls; value changes only on success.
bool ReadVariable(const wchar_t* name, std::wstring& value) {
  std::wstring buffer(64, L'\0');
  for (;;) {
    // An empty value gives 0 as well, without the not-found error.
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    // With 64 slots, a value of 63 units returns 63 and fits; one of 64 returns 65 and goes round
    // again.
    if (length < buffer.size()) {
      buffer.resize(length);
      value = std::move(buffer);
      return true;
    }
    buffer.assign(length, L'\0');  // too small: length counts the NUL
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
