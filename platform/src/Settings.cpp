#include <string>

#include "PathRules.h"
#include "SystemRules.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBSettings.h"

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// The folder the variables name, without creating it; empty when none does.
std::string SettingsFolderText() {
  if (const char* dir = XEBGetEnv("XEBSettingsDir"); Set(dir)) return dir;
  return xeb::system::DefaultSettingsFolder();
}

bool IsFolder(const XEBUnicodeString& path) {
  struct stat record {};
  XEBUnicodeString copy(path);
  return SUCCEEDED(XEBFileStat(&copy, &record, 1)) && (record.st_mode & S_IFMT) == S_IFDIR;
}

// Makes path and its missing parents, from the outermost missing one inwards.
HRESULT MakeChain(const XEBUnicodeString& path) {
  const std::u16string_view units = path.Utf16();
  // Nothing is made inside a root: C:\, \\?\C:\ or \\srv\share\ and the like.
  const std::size_t root = XEBPathRootLength(path);
  for (std::size_t end = 1; end <= units.size(); ++end) {
    if (end < root) continue;
    if (end != units.size() && !xeb::IsNativeSeparator(units[end])) continue;
    if (units[end - 1] == u':' || xeb::IsNativeSeparator(units[end - 1])) continue;  // "C:", "//"
    const XEBUnicodeString prefix = XEBUnicodeString::FromUtf16(units.substr(0, end));
    if (IsFolder(prefix)) continue;
    const HRESULT hr = _XEBCreateDirectory(prefix, 1);
    if (FAILED(hr) && !IsFolder(prefix)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT XEBGetSettingsDirectory(XEBUnicodeString& folder, bool create) {
  const std::string text = SettingsFolderText();
  if (text.empty()) return E_FAIL;
  XEBUnicodeString found(text.c_str());
  if (create) {
    const HRESULT hr = MakeChain(found);
    if (FAILED(hr)) return hr;
  }
  folder = found;
  return S_OK;
}
