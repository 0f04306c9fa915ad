#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "FilesTestSupport.h"
#include "HalvexFileServices.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"
#include "support/ChildProcess.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using files_test::Bytes;
using files_test::Exists;
using files_test::Native;
using files_test::ScratchTest;
using files_test::WriteFile;

// Records every folder creation; fails the one named, or pretends to create.
struct CreationLog : xeb::FileSystemWrapper {
  CreationLog() : FileSystemWrapper(xeb::Default<xeb::FileSystem>()) {}
  std::vector<std::string> created;
  std::string refuse;    // a path whose creation fails
  bool pretend = false;  // answer success without creating anything
  HRESULT MakeDirectory(const XEBUnicodeString& path, int is_private) override {
    created.push_back(Bytes(path));
    if (Bytes(path) == refuse) return XEB_E_ACCESS_DENIED;
    if (pretend) return S_OK;
    return target().MakeDirectory(path, is_private);
  }
};

class TestFoldersTest : public ScratchTest {};

TEST_F(TestFoldersTest, WhatIsThereAlreadyIsLeftAlone) {
  WriteFile(Native(root_ + "/file"), 1);
  for (const std::string& path : {root_, Native(root_ + "/file"), temp_}) {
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
  const std::string chain = Native(root_ + "/a/b/c");
  XEBUnicodeString path(chain.c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(path), S_OK);
  EXPECT_EQ(log.created,
            (std::vector<std::string>{Native(root_ + "/a"), Native(root_ + "/a/b"), chain}));
  EXPECT_TRUE(Exists(chain));
  EXPECT_EQ(Bytes(path), chain);
}

TEST_F(TestFoldersTest, StopsAtTheFirstFolderThatCannotBeMade) {
  CreationLog log;
  log.refuse = Native(root_ + "/a/b");
  xeb::ScopedService<xeb::FileSystem> guard(log);
  XEBUnicodeString path(Native(root_ + "/a/b/c").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(path), E_FAIL);
  EXPECT_EQ(log.created, (std::vector<std::string>{Native(root_ + "/a"), log.refuse}));
  EXPECT_TRUE(Exists(Native(root_ + "/a")));  // the outer folder stays
  EXPECT_FALSE(Exists(log.refuse));
}

TEST_F(TestFoldersTest, MissingPathWithoutSeparatorIsRefused) {
  // A relative name with no separator, and names whose outermost folder is
  // missing; on Linux backslashes are ordinary characters, not separators.
#if defined(_WIN32)
  for (const char* path : {"hfs-no-such-folder", "hfs-no/such/folder", "hfs-no\\such"}) {
#else
  for (const char* path : {"hfs-no-such-folder", "hfs-no\\such\\folder"}) {
#endif
    SCOPED_TRACE(path);
    CreationLog log;
    xeb::ScopedService<xeb::FileSystem> guard(log);
    XEBUnicodeString p(path);
    EXPECT_EQ(HalvexFileServices::TestFolders(p), E_FAIL);
    EXPECT_TRUE(log.created.empty());
  }
}

TEST_F(TestFoldersTest, TrailingSeparatorAndFolderUnderTheRoot) {
  XEBUnicodeString trailing(Native(root_ + "/x/y/").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(trailing), S_OK);
  EXPECT_TRUE(Exists(Native(root_ + "/x/y")));

  // A folder right under the root ("/", or the drive's "C:\") is asked for,
  // not made: the fake only records.
#if defined(_WIN32)
  const std::string top = root_.substr(0, 2) + "\\hfs-no-such-top-folder";
#else
  const std::string top = "/hfs-no-such-top-folder";
#endif
  CreationLog log;
  log.pretend = true;
  xeb::ScopedService<xeb::FileSystem> guard(log);
  XEBUnicodeString inner((top + files_test::kSep + "inner").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(inner), S_OK);
  EXPECT_EQ(log.created, (std::vector<std::string>{top, Bytes(inner)}));
}

#if !defined(_WIN32)
TEST_F(TestFoldersTest, ALinkToNothingIsNoFolder) {
  const std::string link = root_ + "/dangling";
  ASSERT_EQ(symlink("nowhere", link.c_str()), 0);
  for (const std::string& path : {link, link + "/"}) {
    SCOPED_TRACE(path);
    XEBUnicodeString p(path.c_str());
    EXPECT_EQ(HalvexFileServices::TestFolders(p), E_FAIL);
  }
  char target[16] = {};
  EXPECT_EQ(readlink(link.c_str(), target, sizeof target - 1), 7);  // still the link
  EXPECT_FALSE(Exists(root_ + "/nowhere"));
  // A link to a folder is one, as mkdir -p takes it.
  ASSERT_EQ(symlink(root_.c_str(), (root_ + "/to-root").c_str()), 0);
  XEBUnicodeString through((root_ + "/to-root/").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(through), S_OK);
}

// As POSIX mkdir -p: a umask that takes the owner's write or search bit does
// not stop the chain; the folders on the way get u+wx, the last one the
// umask's mode. Run as nobody, whom no folder lets through by privilege.
TEST_F(TestFoldersTest, AUmaskWithoutTheOwnersWriteOrSearchStillMakesTheChain) {
  ASSERT_EQ(chmod(root_.c_str(), 0777), 0);
  const std::string chain = root_ + "/parent/mid/sub";
  const int step = hfs_test::RunAsNobody([&chain] {
    umask(0160);
    XEBUnicodeString path(chain.c_str());
    return HalvexFileServices::TestFolders(path) == S_OK ? 0 : 1;
  });
  ASSERT_NE(step, hfs_test::kCannotDropPrivileges);
  EXPECT_EQ(step, 0);
  struct stat st {};
  for (const char* folder : {"/parent", "/parent/mid"}) {
    SCOPED_TRACE(folder);
    ASSERT_EQ(stat((root_ + folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0717u);  // 0617 and u+wx
  }
  ASSERT_EQ(stat(chain.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0617u);
}
#endif

// Eight callers making the same deep chain at once all get it: a folder that
// another caller made first is what was asked for.
TEST_F(TestFoldersTest, ConcurrentCallersOnTheSameChainAllSucceed) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::string chain = root_ + files_test::kSep + "r" + std::to_string(round);
    for (char c = 'a'; c <= 'l'; ++c) chain += std::string{files_test::kSep, c};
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

#if defined(_WIN32)
// In the long form the root keeps its separator: "\\?\C:" without it is the
// volume's device, not its root folder.
TEST_F(TestFoldersTest, LongFormPathsKeepTheirRoot) {
  const std::string drive = root_.substr(0, 3);  // "C:\"
  ASSERT_EQ(drive.substr(1), ":\\");
  XEBUnicodeString plain(drive.c_str()), long_form(("\\\\?\\" + drive).c_str());
  unsigned char plain_available = 0, long_available = 0;
  EXPECT_EQ(HalvexFileServices::IsPathAvailable(long_form, long_available),
            HalvexFileServices::IsPathAvailable(plain, plain_available));
  EXPECT_EQ(long_available, 1);
  EXPECT_EQ(plain_available, 1);
  struct stat record {};
  EXPECT_EQ(XEBGetFileInfo(long_form, &record), 0);
  EXPECT_EQ(record.st_mode & S_IFMT, S_IFDIR);

  XEBUnicodeString chain(("\\\\?\\" + root_ + "\\lp3\\a\\b").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(chain), S_OK);
  EXPECT_TRUE(Exists(root_ + "\\lp3\\a\\b"));
  XEBUnicodeString trailing(("\\\\?\\" + root_ + "\\lp3\\c\\").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(trailing), S_OK);
  EXPECT_TRUE(Exists(root_ + "\\lp3\\c"));
}
#endif

}  // namespace
