// The fixture and helpers of the platform's file-system tests: one file per
// part of the file system (filesystem_*_test.cpp), on real files in a folder
// per test. One table per behaviour: rows that hold everywhere, then the rows
// of one operating system under one #if. What only one system has (birth
// times and FIFOs on Linux; junctions, the short record's 2 GiB limit and
// drive-relative paths on Windows) stands in a file of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"
#include "support/RealFiles.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"
#include "support/Wine.h"

#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "support/ChildProcess.h"
#endif

namespace fs_test {

namespace fs = std::filesystem;
using hfs_test::Bytes;
using hfs_test::Exists;
using hfs_test::FsPath;
using hfs_test::Narrow;
using hfs_test::WriteFile;

// S_IFLNK, which the Windows runtime does not name.
inline constexpr unsigned kLinkType = 0xA000;

inline bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(FsPath(path), ec);
}

// Every test gets a fresh folder, and leaves nothing of it behind.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.valid()) << "no test folder: " << std::strerror(errno); }
  void TearDown() override {
#if defined(_WIN32)
    // Windows refuses to delete what is read-only.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_.path(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
#endif
    EXPECT_TRUE(dir_.Remove()) << dir_.path();
  }

  // relative ('/' between its parts) inside the test folder, with native
  // separators.
  std::string Path(const std::string& relative) const {
    return Narrow((dir_.path() / FsPath(relative)).make_preferred());
  }
  XEBUnicodeString UPath(const std::string& relative) const {
    return XEBUnicodeString(Path(relative).c_str());
  }
  std::string Root() const { return Narrow(dir_.path()); }
  void MakeFolders(const std::string& relative) const {
    fs::create_directories(FsPath(Path(relative)));
  }

  hfs_test::ScopedTempDir dir_;
};

// The names the enumeration of folder delivers, and how many reads failed
// for want of room, reading with a buffer of size bytes.
struct Listing {
  HRESULT opened = E_FAIL;
  std::vector<std::string> names;
  int too_long = 0;
  bool guard_intact = true;
};

inline Listing List(const std::string& folder, std::size_t size) {
  constexpr std::size_t kGuard = 32;
  Listing listing;
  XEBDirectory dir;
  listing.opened = XEBOpenDirectory(folder.c_str(), &dir);
  if (FAILED(listing.opened)) return listing;
  std::vector<char> buffer(size + kGuard, '\x5A');
  // The reads take turns: the plain read; with the name's length, which must
  // be the name's own, and 0 where no name is written; and with the name left
  // where the enumeration holds it (in buffer when no name comes).
  enum Form { kPlain, kLength, kInPlace };
  for (int turn = 0;; ++turn) {
    const Form form = static_cast<Form>(turn % 3);
    int end = 0;
    std::size_t length = 12345;
    const char* name = nullptr;
    const HRESULT hr = form == kInPlace
                           ? XEBReadDirectory(&dir, buffer.data(), size, &end, &length, &name)
                           : XEBReadDirectory(&dir, buffer.data(), size, &end,
                                              form == kLength ? &length : nullptr);
    for (std::size_t i = size; i < buffer.size(); ++i) {
      if (buffer[i] != '\x5A') listing.guard_intact = false;
    }
    if (form == kInPlace && (FAILED(hr) || end != 0)) {
      EXPECT_EQ(name, buffer.data());
    }
    if (hr == XEB_E_INSUFFICIENT_BUFFER) {
      ++listing.too_long;
      EXPECT_EQ(end, 0);
      if (form != kPlain) {
        EXPECT_EQ(length, 0u);
      }
      continue;
    }
    EXPECT_EQ(hr, S_OK);
    if (FAILED(hr) || end != 0) {
      if (form != kPlain) {
        EXPECT_EQ(length, 0u);
      }
      break;
    }
    listing.names.emplace_back(form == kInPlace ? name : buffer.data());
    if (form != kPlain) {
      EXPECT_EQ(length, listing.names.back().size());
    }
  }
  EXPECT_EQ(XEBCloseDirectory(&dir), S_OK);
  EXPECT_EQ(dir.impl, nullptr);
  return listing;
}

}  // namespace fs_test
