// What the portable files leave to Linux: the form of names, line ends, what
// an absolute folder is, where settings live by default. The Windows
// counterpart is windows/SystemRules.h; the build puts the one folder on the
// include path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/XEBFileSystem.h"

namespace xeb::system {

// Names are bytes: what is not UTF-8 is escaped in a text and given back as
// the bytes it was.
inline constexpr bool kNamesAreUtf16 = false;

// The separator that joins write; the backslash is an ordinary character of
// a name.
inline constexpr char16_t kNativeSeparator = u'/';
inline constexpr bool kBackslashSeparates = false;

// NAME_MAX of Linux file systems: bytes of one file name.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The line end of a text file we write first.
inline constexpr std::string_view kLineEnd = "\n";

// The environment variable that names the temporary directory.
inline constexpr const char* kTempDirectorySetting = "TMPDIR";

// A folder of a DLName definition: one that begins at the root.
inline bool IsAbsoluteFolder(std::u16string_view folder) {
  return !folder.empty() && folder.front() == u'/';
}

// The settings folder when XEBSettingsDir is not set: $XDG_CONFIG_HOME/halvex,
// else ~/.config/halvex; empty when neither variable is set.
inline std::string DefaultSettingsFolder() {
  if (const char* xdg = XEBGetEnv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::string(xdg) + "/halvex";
  }
  if (const char* home = XEBGetEnv("HOME"); home != nullptr && *home != '\0') {
    return std::string(home) + "/.config/halvex";
  }
  return {};
}

}  // namespace xeb::system
