// What the file-service tests share: a private scratch folder with its own
// temporary directory, and small helpers for real files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/XEBUnicodeString.h"

namespace files_test {

inline std::string Bytes(const XEBUnicodeString& s) { return s.ConvertToChar(); }

inline void WriteFile(const std::string& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, 'x');
}

inline bool Exists(const std::string& path) {
  struct stat record {};
  return ::lstat(path.c_str(), &record) == 0;
}

// A fresh folder under /tmp for one test, with a "tmp" folder inside that is
// the temporary directory (TMPDIR) while the test runs, so the real one is
// never touched. Everything is removed afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/hfs-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Reachable by an unprivileged user, for the tests that drop to one.
    ::chmod(root_.c_str(), 0755);
    temp_ = root_ + "/tmp";
    ASSERT_EQ(::mkdir(temp_.c_str(), 0755), 0);
    if (const char* old = std::getenv("TMPDIR")) saved_tmpdir_ = old;
    ::setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_tmpdir_) {
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);  // never follows links
  }

  std::string root_;  // the scratch folder
  std::string temp_;  // the temporary directory inside it

 private:
  std::optional<std::string> saved_tmpdir_;
};

}  // namespace files_test
