#include "windows/WinSupport.h"

#include <windows.h>

#include "Utf.h"

namespace xeb::win {

HRESULT ResultFromWin32(unsigned long error) {
  if (error == ERROR_SUCCESS) return E_FAIL;
  return HRESULT_FROM_WIN32(error);
}

HRESULT LastError() { return ResultFromWin32(GetLastError()); }

bool ToWide(const XEBUnicodeString& path, std::wstring& wide) {
  const std::u16string& units = path.Utf16();
  if (units.find(u'\0') != std::u16string::npos) return false;
  wide.assign(units.begin(), units.end());
  return true;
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

std::wstring WithoutTrailingSeparators(std::wstring path) {
  std::size_t n = path.size();
  while (n > 1 && IsSeparator(path[n - 1]) && !(n == 3 && path[1] == L':')) --n;
  path.resize(n);
  return path;
}

}  // namespace xeb::win
