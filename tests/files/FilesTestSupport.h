// What the file-service tests share: a private scratch folder with its own
// temporary directory, and small helpers for real files. Paths are narrow
// text as the services take them: bytes on POSIX, UTF-8 on Windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "platform/XEBUnicodeString.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files_test {

// The separator that the services join paths with.
#if defined(_WIN32)
inline constexpr char kSep = '\\';
#else
inline constexpr char kSep = '/';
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

inline void WriteFile(const std::string& path, std::size_t bytes) {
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

// A fresh folder for one test, with a "tmp" folder inside that is the
// temporary directory (TMPDIR on POSIX, TMP on Windows) while the test runs,
// so the real one is never touched. Everything is removed afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.valid());
    root_ = Narrow(dir_.path());
#if !defined(_WIN32)
    // Reachable by an unprivileged user, for the tests that drop to one.
    ::chmod(root_.c_str(), 0755);
#endif
    temp_ = root_ + kSep + "tmp";
    ASSERT_TRUE(MakeFolder(temp_));
#if defined(_WIN32)
    temp_env_.emplace("TMP", temp_.c_str());
#else
    temp_env_.emplace("TMPDIR", temp_.c_str());
#endif
  }
  void TearDown() override {
    temp_env_.reset();
#if defined(_WIN32)
    // Windows refuses to delete a read-only file.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_.path(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      const std::wstring entry = it->path().wstring();
      const DWORD attributes = GetFileAttributesW(entry.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(entry.c_str(),
                           attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
      }
    }
#endif
    EXPECT_TRUE(dir_.Remove());  // never follows links
  }

  std::string root_;  // the scratch folder
  std::string temp_;  // the temporary directory inside it

 private:
  hfs_test::ScopedTempDir dir_;
  std::optional<hfs_test::ScopedEnv> temp_env_;
};

}  // namespace files_test
