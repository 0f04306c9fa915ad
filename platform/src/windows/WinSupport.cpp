#include "windows/WinSupport.h"

#include <windows.h>

#include "Utf.h"

namespace xeb::win {

HRESULT ResultFromWin32(unsigned long error) {
  if (error == ERROR_SUCCESS) return E_FAIL;
  return HRESULT_FROM_WIN32(error);
}

HRESULT LastError() { return ResultFromWin32(GetLastError()); }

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
