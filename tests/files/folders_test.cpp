#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "FilesTestSupport.h"
#include "HalvexFileServices.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"

namespace {

using files_test::Bytes;
using files_test::Exists;
using files_test::ScratchTest;
using files_test::WriteFile;

// Records every folder creation; fails the one named, or pretends to create.
struct CreationLog : xeb::FileSystemWrapper {
  CreationLog() : FileSystemWrapper(xeb::DefaultFileSystem()) {}
  std::vector<std::string> created;
  std::string refuse;    // a path whose creation fails
  bool pretend = false;  // answer success without creating anything
  HRESULT MakeDirectory(const XEBUnicodeString& path, int is_private) override {
    created.push_back(Bytes(path));
    if (Bytes(path) == refuse) return static_cast<HRESULT>(0x80070005L);
    if (pretend) return S_OK;
    return target().MakeDirectory(path, is_private);
  }
};

class TestFoldersTest : public ScratchTest {};

TEST_F(TestFoldersTest, WhatIsThereAlreadyIsLeftAlone) {
  WriteFile(root_ + "/file", 1);
  for (const std::string& path : {root_, root_ + "/file", temp_}) {
    SCOPED_TRACE(path);
    CreationLog log;
    xeb::ScopedService<xeb::FileSystem> guard(log);
    XEBUnicodeString p(path.c_str());
    EXPECT_EQ(HalvexFileServices::TestFolders(p), S_OK);
    EXPECT_TRUE(log.created.empty());
  }
}

TEST_F(TestFoldersTest, CreatesTheMissingChainFromTheOutsideIn) {
  CreationLog log;
  xeb::ScopedService<xeb::FileSystem> guard(log);
  XEBUnicodeString path((root_ + "/a/b/c").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(path), S_OK);
  EXPECT_EQ(log.created,
            (std::vector<std::string>{root_ + "/a", root_ + "/a/b", root_ + "/a/b/c"}));
  EXPECT_TRUE(Exists(root_ + "/a/b/c"));
  EXPECT_EQ(Bytes(path), root_ + "/a/b/c");
}

TEST_F(TestFoldersTest, StopsAtTheFirstFolderThatCannotBeMade) {
  CreationLog log;
  log.refuse = root_ + "/a/b";
  xeb::ScopedService<xeb::FileSystem> guard(log);
  XEBUnicodeString path((root_ + "/a/b/c").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(path), E_FAIL);
  EXPECT_EQ(log.created, (std::vector<std::string>{root_ + "/a", root_ + "/a/b"}));
  EXPECT_TRUE(Exists(root_ + "/a"));  // the outer folder stays
  EXPECT_FALSE(Exists(root_ + "/a/b"));
}

TEST_F(TestFoldersTest, MissingPathWithoutSeparatorIsRefused) {
  // A relative name with no separator, and a name whose only separators are
  // backslashes, which are ordinary characters on POSIX.
  for (const char* path : {"hfs-no-such-folder", "hfs-no\\such\\folder"}) {
    SCOPED_TRACE(path);
    CreationLog log;
    xeb::ScopedService<xeb::FileSystem> guard(log);
    XEBUnicodeString p(path);
    EXPECT_EQ(HalvexFileServices::TestFolders(p), E_FAIL);
    EXPECT_TRUE(log.created.empty());
  }
}

TEST_F(TestFoldersTest, TrailingSeparatorAndFolderUnderTheRoot) {
  XEBUnicodeString trailing((root_ + "/x/y/").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(trailing), S_OK);
  EXPECT_TRUE(Exists(root_ + "/x/y"));

  // A folder right under "/" is asked for, not made: the fake only records.
  CreationLog log;
  log.pretend = true;
  xeb::ScopedService<xeb::FileSystem> guard(log);
  XEBUnicodeString top("/hfs-no-such-top-folder/inner");
  EXPECT_EQ(HalvexFileServices::TestFolders(top), S_OK);
  EXPECT_EQ(log.created,
            (std::vector<std::string>{"/hfs-no-such-top-folder", "/hfs-no-such-top-folder/inner"}));
}

// Eight callers making the same deep chain at once all get it: a folder that
// another caller made first is what was asked for.
TEST_F(TestFoldersTest, ConcurrentCallersOnTheSameChainAllSucceed) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::string chain = root_ + "/r" + std::to_string(round);
    for (char c = 'a'; c <= 'l'; ++c) chain += std::string("/") + c;
    std::vector<HRESULT> results(8, E_OUTOFMEMORY);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
      threads.emplace_back([&chain, &results, t] {
        XEBUnicodeString path(chain.c_str());
        results[t] = HalvexFileServices::TestFolders(path);
      });
    }
    for (std::thread& t : threads) t.join();
    for (HRESULT hr : results) EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(Exists(chain));
  }
}

}  // namespace
