// Small helpers for tests on real files. Paths are narrow text as the
// platform takes them: bytes on POSIX, UTF-8 on Windows.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/XEBFileSystem.h"
#include "platform/XEBUnicodeString.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hfs_test {

// The separator that the platform joins paths with, as narrow text.
inline const char kSep = static_cast<char>(XEBNativeSeparator());

// The root of the file system, as narrow text.
#if defined(_WIN32)
inline const std::string kRoot = "C:\\";
#else
inline const std::string kRoot = "/";
#endif

inline std::string Bytes(const XEBUnicodeString& s) { return s.ConvertToChar(); }

// path with each '/' written as the native separator: "/srv/a" is "\srv\a"
// on Windows. A backslash is left as it is.
inline std::string Native(std::string path) {
  for (char& c : path) {
    if (c == '/') c = kSep;
  }
  return path;
}

// The file-system path of narrow text.
inline std::filesystem::path FsPath(const std::string& path) {
#if defined(_WIN32)
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return std::filesystem::path(path);
#endif
}

inline std::string Narrow(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A file of bytes 'x' at path.
inline void WriteFile(const std::string& path, std::size_t bytes = 1) {
  std::ofstream out(FsPath(path), std::ios::binary);
  out << std::string(bytes, 'x');
}

inline bool MakeFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::create_directory(FsPath(path), ec);
}

// Whether anything is at path; a link counts as itself, never followed.
inline bool Exists(const std::string& path) {
#if defined(_WIN32)
  return GetFileAttributesW(FsPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
  struct stat record {};
  return ::lstat(path.c_str(), &record) == 0;
#endif
}

inline bool IsLink(const std::string& path) {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesW(FsPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  struct stat record {};
  return ::lstat(path.c_str(), &record) == 0 && S_ISLNK(record.st_mode);
#endif
}

// Makes a symbolic link at link to the folder target; false when this system
// cannot (Windows without the privilege; Wine reports success and makes
// nothing).
inline bool MakeFolderLink(const std::string& target, const std::string& link) {
#if defined(_WIN32)
  if (!CreateSymbolicLinkW(
          FsPath(link).c_str(), FsPath(target).c_str(),
          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    return false;
  }
  return IsLink(link);
#else
  return ::symlink(target.c_str(), link.c_str()) == 0;
#endif
}

// Makes a file read-only: mode 0444 on POSIX, the read-only attribute on
// Windows. False when it could not.
inline bool MakeReadOnly(const std::string& path) {
#if defined(_WIN32)
  const std::wstring wide = FsPath(path).wstring();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
#else
  return ::chmod(path.c_str(), 0444) == 0;
#endif
}

}  // namespace hfs_test
