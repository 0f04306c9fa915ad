// What the portable files leave to Windows: the form of names, line ends,
// what an absolute folder is, where settings live by default. The Linux
// counterpart is linux/SystemRules.h; the build puts the one folder on the
// include path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/XEBFileSystem.h"

namespace xeb::system {

// Names are UTF-16 and may hold lone surrogates, which the narrow form
// carries as their WTF-8 bytes.
inline constexpr bool kNamesAreUtf16 = true;

// The separator that joins write; the slash separates as well.
inline constexpr char16_t kNativeSeparator = u'\\';
inline constexpr bool kBackslashSeparates = true;

// Windows's own limit of a file name is in units, which the callers count.
inline constexpr std::size_t kMaxFileNameBytes = 0;

// The line end of a text file we write first.
inline constexpr std::string_view kLineEnd = "\r\n";

// The environment variable that names the temporary directory.
inline constexpr const char* kTempDirectorySetting = "TMP";

// The letter of a drive ("C" of "C:").
inline bool IsDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A folder of a DLName definition: a drive with its root ("C:\") or a share
// ("\\server\share").
inline bool IsAbsoluteFolder(std::u16string_view folder) {
  const auto separator = [](char16_t c) { return c == u'/' || c == u'\\'; };
  const bool drive =
      folder.size() >= 3 && IsDriveLetter(folder[0]) && folder[1] == u':' && separator(folder[2]);
  const bool share =
      folder.size() >= 3 && separator(folder[0]) && separator(folder[1]) && !separator(folder[2]);
  return drive || share;
}

// The settings folder when XEBSettingsDir is not set: %APPDATA%\Halvex;
// empty when APPDATA is not set.
inline std::string DefaultSettingsFolder() {
  if (const char* appdata = XEBGetEnv("APPDATA"); appdata != nullptr && *appdata != '\0') {
    return std::string(appdata) + "\\Halvex";
  }
  return {};
}

}  // namespace xeb::system
