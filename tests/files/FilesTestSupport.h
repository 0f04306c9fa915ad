// What the file-service tests share: a private scratch folder with its own
// temporary directory, and the helpers for real files (support/RealFiles.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "support/RealFiles.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"

namespace files_test {

using hfs_test::Bytes;
using hfs_test::Exists;
using hfs_test::FsPath;
using hfs_test::IsLink;
using hfs_test::kSep;
using hfs_test::MakeFolder;
using hfs_test::MakeFolderLink;
using hfs_test::Narrow;
using hfs_test::Native;
using hfs_test::WriteFile;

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
