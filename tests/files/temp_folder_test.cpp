#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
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
using files_test::MakeFolder;
using files_test::MakeFolderLink;
using files_test::Native;
using files_test::ScratchTest;
using files_test::WriteFile;

// The temporary-directory query, the join, the creation and the removal as
// told, with a log of what reached them.
struct TempFake : xeb::FileSystemWrapper {
  TempFake() : FileSystemWrapper(xeb::Default<xeb::FileSystem>()) {}

  bool fake_temp = false;  // answer the query below instead of the real one
  HRESULT temp_result = S_OK;
  const char* temp = nullptr;  // null: succeed without a string
  bool fake_join = false;
  HRESULT join_result = S_OK;
  bool join_empties = false;
  bool fake_make = false;
  HRESULT make_result = S_OK;
  bool fake_remove = false;
  HRESULT remove_result = S_OK;

  // Answers the temporary-directory query with result and path from now on.
  void AnswerTemporaryDirectory(HRESULT result, const char* path) {
    fake_temp = true;
    temp_result = result;
    temp = path;
  }

  std::vector<std::string> made;
  std::vector<int> private_flags;
  std::vector<std::pair<std::string, std::string>> removed;

  HRESULT GetTempDirectory(XEBUnicodeString*& out) override {
    if (!fake_temp) return target().GetTempDirectory(out);
    if (temp != nullptr && SUCCEEDED(temp_result)) out = new XEBUnicodeString(temp);
    return temp_result;
  }
  HRESULT MakePath(XEBUnicodeString& folder, const XEBUnicodeString& name) override {
    if (!fake_join) return target().MakePath(folder, name);
    if (join_empties) folder.Reset();
    return join_result;
  }
  // Creations by whole path (which must not happen: a link in the
  // temporary directory could lead them out) and beneath it.
  HRESULT MakeDirectory(const XEBUnicodeString& path, int is_private) override {
    made.push_back("whole path " + Bytes(path));
    return target().MakeDirectory(path, is_private);
  }
  HRESULT MakeDirectoryBeneath(const XEBUnicodeString& base, const XEBUnicodeString& relative,
                               int is_private) override {
    made.push_back(Bytes(relative));
    private_flags.push_back(is_private);
    return fake_make ? make_result : target().MakeDirectoryBeneath(base, relative, is_private);
  }
  bool fake_root_or_home = false;  // the temporary directory is "/" or the home folder
  bool IsRootOrHomeFolder(const XEBUnicodeString& folder) override {
    return fake_root_or_home || target().IsRootOrHomeFolder(folder);
  }
  HRESULT RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                 const XEBUnicodeString& relative) override {
    removed.emplace_back(Bytes(base), Bytes(relative));
    return fake_remove ? remove_result : target().RemoveDirectoryBeneath(base, relative);
  }
};

class TempFolderTest : public ScratchTest {};

TEST_F(TempFolderTest, CreatesAPrivateFolderAndAnswersForOneThatIsThere) {
  TempFake log;
  xeb::ScopedService<xeb::FileSystem> guard(log);
  XEBUnicodeString full("before"), name("before");
  EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder("Work", full, name, 0), S_OK);
  EXPECT_EQ(Bytes(name), "Work");
  EXPECT_EQ(Bytes(full), Native(temp_ + "/Work"));
#if defined(_WIN32)
  // The folder takes the access rules of the user's own temporary directory.
  EXPECT_TRUE(std::filesystem::is_directory(files_test::FsPath(Bytes(full))));
#else
  struct stat record {};
  ASSERT_EQ(::stat(Bytes(full).c_str(), &record), 0);
  EXPECT_EQ(record.st_mode & 0777, 0700u);
#endif
  EXPECT_EQ(log.private_flags, std::vector<int>{1});
  EXPECT_EQ(log.made, std::vector<std::string>{"Work"});

  XEBUnicodeString full2("before"), name2("before");
  EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder("Work", full2, name2, 0),
            XEB_E_ALREADY_EXISTS);
  EXPECT_EQ(Bytes(name2), "Work");
  EXPECT_EQ(Bytes(full2), "before");
}

TEST_F(TempFolderTest, UniqueFoldersNeverCollide) {
  XEBUnicodeString full1, name1, full2, name2;
  EXPECT_EQ(HalvexFileServices::CreateUniqueTemporaryFolder("Work", full1, name1), S_OK);
  EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder("Work", full2, name2, 7), S_OK);
  EXPECT_NE(Bytes(name1), Bytes(name2));
  for (const XEBUnicodeString* n : {&name1, &name2}) {
    SCOPED_TRACE(Bytes(*n));
    EXPECT_EQ(Bytes(*n).rfind("Work_", 0), 0u);
    EXPECT_EQ(Bytes(*n).size(), 5u + 36u);
    EXPECT_TRUE(Exists(temp_ + files_test::kSep + Bytes(*n)));
  }
  EXPECT_EQ(Bytes(full1), temp_ + files_test::kSep + Bytes(name1));
}

TEST_F(TempFolderTest, NamesThatCouldLeaveTheTemporaryDirectoryAreRefused) {
  const char* refused[] = {
    "",
    "/etc/x",
    "\\x",
    "..",
    "../x",
    "a/../../x",
    "a\\..\\x",
    "x/..",
    "a/..\\b",
#if defined(_WIN32)
    "C:\\x",
    "C:x",  // a drive: its root, or its current folder
#endif
  };
  for (const char* n : refused) {
    SCOPED_TRACE(n);
    TempFake log;
    xeb::ScopedService<xeb::FileSystem> guard(log);
    XEBUnicodeString full("before"), name("before");
    EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder(n, full, name, 0), E_INVALIDARG);
    EXPECT_EQ(HalvexFileServices::CreateUniqueTemporaryFolder(n, full, name), E_INVALIDARG);
    EXPECT_EQ(Bytes(full), "before");
    EXPECT_EQ(Bytes(name), "before");
    EXPECT_TRUE(log.made.empty());
  }
  // Dots inside a component are an ordinary name.
  XEBUnicodeString full, name;
  EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder("a..b", full, name, 0), S_OK);
  EXPECT_TRUE(Exists(Native(temp_ + "/a..b")));
}

#if defined(_WIN32)
// Names that Windows would make into another folder ("x " and "x." into "x")
// or into none (a device name, whatever its extension or case) are refused,
// so that a full path handed back is always the folder that is there.
TEST_F(TempFolderTest, NamesWindowsRewritesAreRefused) {
  const char* refused[] = {
      "x ",    "x.",   "x. .",     "nul.txt", "NUL",    "con",      "Con.tar.gz",  "prn",
      "aux.x", "com1", "COM9.log", "lpt1",    "Lpt9.a", "nul .txt", "com\xC2\xB9", "lpt\xC2\xB3.x",
  };
  for (const char* n : refused) {
    SCOPED_TRACE(n);
    XEBUnicodeString full("before"), name("before");
    EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder(n, full, name, 0), E_INVALIDARG);
    EXPECT_EQ(Bytes(full), "before");
  }
  // A unique name is judged as it is made: "nul.txt_<id>" still names NUL.
  XEBUnicodeString full("before"), name;
  EXPECT_EQ(HalvexFileServices::CreateUniqueTemporaryFolder("nul.txt", full, name), E_INVALIDARG);
  EXPECT_EQ(Bytes(full), "before");
  EXPECT_TRUE(std::filesystem::is_empty(files_test::FsPath(temp_)));

  // Names that only look alike are made as they are.
  const char* accepted[] = {"x .y", ".x", "com0", "com10", "lpt", "conx", "nul_", "auxiliary"};
  for (const char* n : accepted) {
    SCOPED_TRACE(n);
    EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder(n, full, name, 0), S_OK);
    EXPECT_EQ(Bytes(full), temp_ + files_test::kSep + n);
    EXPECT_TRUE(Exists(Bytes(full)));
  }
  // The unique forms of "x." and "con" end in an identifier, which Windows
  // keeps as it is.
  for (const char* n : {"x.", "con"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(HalvexFileServices::CreateUniqueTemporaryFolder(n, full, name), S_OK);
    EXPECT_TRUE(Exists(Bytes(full)));
  }
}

// A folder chain stops at such a name too: the folders in front of it are
// made, it and those behind it are not.
TEST_F(TempFolderTest, AChainThroughANameWindowsRewritesStopsThere) {
  const char* bad_names[] = {"b ", "b.", "aux"};
  for (std::size_t i = 0; i < std::size(bad_names); ++i) {
    const char* bad = bad_names[i];
    SCOPED_TRACE(bad);
    const std::string outer = root_ + "\\chain" + std::to_string(i);
    XEBUnicodeString path((outer + "\\" + bad + "\\c").c_str());
    EXPECT_EQ(HalvexFileServices::TestFolders(path), E_FAIL);
    EXPECT_TRUE(Exists(outer));
    XEBUnicodeString direct((outer + "\\" + bad).c_str());
    EXPECT_EQ(_XEBCreateDirectory(direct), E_INVALIDARG);
    EXPECT_TRUE(std::filesystem::is_empty(files_test::FsPath(outer)));
  }
}
#endif

TEST(TempFolderSeamTest, PlatformFailuresOnTheWay) {
  struct Case {
    const char* what;
    HRESULT temp_result;
    const char* temp;
    bool fake_join;
    HRESULT join_result;
    bool join_empties;
    HRESULT make_result;
    HRESULT result;
    const char* folder_name;
    const char* full_path;
    std::size_t creations;
  };
  const Case cases[] = {
      {"query fails", XEB_E_IO_DEVICE, "/t", false, S_OK, false, S_OK, XEB_E_IO_DEVICE, "before",
       "before", 0},
      {"query gives no string", S_OK, nullptr, false, S_OK, false, S_OK, E_FAIL, "before", "before",
       0},
      {"join fails", S_OK, "/t", true, E_INVALIDARG, false, S_OK, E_INVALIDARG, "Work", "before",
       0},
      {"join gives an empty path", S_OK, "/t", true, S_FALSE, true, S_OK, S_FALSE, "Work", "before",
       0},
      {"creation fails", S_OK, "/t", false, S_OK, false, XEB_E_ACCESS_DENIED, XEB_E_ACCESS_DENIED,
       "Work", "before", 1},
      {"creation passes a positive code", S_OK, "/t/", false, S_OK, false, 4, 4, "Work", "/t/Work",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFake fake;
    fake.AnswerTemporaryDirectory(c.temp_result, c.temp);
    fake.fake_join = c.fake_join;
    fake.join_result = c.join_result;
    fake.join_empties = c.join_empties;
    fake.fake_make = true;
    fake.make_result = c.make_result;
    xeb::ScopedService<xeb::FileSystem> guard(fake);
    XEBUnicodeString full("before"), name("before");
    EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder("Work", full, name, 0), c.result);
    EXPECT_EQ(Bytes(name), c.folder_name);
    EXPECT_EQ(Bytes(full), c.full_path);
    EXPECT_EQ(fake.made.size(), c.creations);
  }
}

TEST(TempFolderSeamTest, DeletionPassesTheRemovalResultOnAndNeedsATemporaryDirectory) {
  struct Case {
    const char* what;
    HRESULT temp_result;
    const char* temp;
    const char* path;
    HRESULT result;
    const char* relative;  // null: nothing may be removed
  };
  const Case cases[] = {
    {"positive code passed on", S_OK, "/t", "/t/work/x", 3, "work/x"},
    {"temp ends in a separator", S_OK, "/t/", "/t//work/./x/", 3, "work/x"},
    {"query fails", XEB_E_IO_DEVICE, "/t", "/t/work", E_FAIL, nullptr},
    {"no string", S_OK, nullptr, "/t/work", E_FAIL, nullptr},
    {"empty temporary directory", S_OK, "", "work", E_FAIL, nullptr},
    {"empty path", S_OK, "/t", "", E_FAIL, nullptr},
    // Refused by the service itself: the removal is never asked.
    {"temp itself", S_OK, "/t", "/t", E_FAIL, nullptr},
    {"temp itself, spelt longer", S_OK, "/t/", "/t/./", E_FAIL, nullptr},
    {"temp is a root or the home folder", S_OK, "/t", "/t/work", E_FAIL, nullptr},
#if defined(_WIN32)
    {"both separators", S_OK, "C:\\t\\", "C:/t/work\\x", 3, "work/x"},
    {"another drive", S_OK, "C:\\t", "D:\\t\\work", E_FAIL, nullptr},
    {"another case and the verbatim prefix", S_OK, "C:\\T\\", "\\\\?\\c:\\t\\Work", 3, "Work"},
    {"a step back, as Windows reads it", S_OK, "C:\\t\\x\\..", "c:\\T\\w", 3, "w"},
    {"a step back out", S_OK, "C:\\t", "C:\\t\\..\\t2\\w", E_FAIL, nullptr},
#else
    // ".." is a name like any other: behind a link it leads elsewhere.
    {"a step back below temp", S_OK, "/t", "/t/a/../b", E_FAIL, nullptr},
    {"temp spelt with a step back", S_OK, "/t/x/..", "/t/x/../w", 3, "w"},
    {"temp spelt with a step back, path without", S_OK, "/t/x/..", "/t/w", E_FAIL, nullptr},
    {"a backslash is no separator", S_OK, "/t", "/t\\w", E_FAIL, nullptr},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFake fake;
    fake.fake_root_or_home = std::string(c.what) == "temp is a root or the home folder";
    fake.AnswerTemporaryDirectory(c.temp_result, c.temp);
    fake.fake_remove = true;
    fake.remove_result = 3;
    xeb::ScopedService<xeb::FileSystem> guard(fake);
    EXPECT_EQ(HalvexFileServices::DeleteTemporaryFolder(c.path), c.result);
    if (c.relative == nullptr) {
      EXPECT_TRUE(fake.removed.empty());
    } else {
      ASSERT_EQ(fake.removed.size(), 1u);
      EXPECT_EQ(fake.removed[0].first, c.temp);
      EXPECT_EQ(fake.removed[0].second, Native(c.relative));  // joined natively
    }
  }
}

// Folders to delete beside a canary outside the temporary directory, which
// must survive every row.
class TempDeletionTest : public TempFolderTest {
 protected:
  struct Case {
    std::string what;
    std::string path;
    HRESULT result;  // S_OK: the work folder inside is expected to go
  };

  void SetUp() override {
    TempFolderTest::SetUp();
    home_ = Native(root_ + "/home/u");
    canary_ = home_ + files_test::kSep + "canary.txt";
#if defined(_WIN32)
    nested_ = home_ + temp_.substr(2);  // the temporary directory's path without its drive
#else
    nested_ = home_ + temp_;
#endif
  }

  // Builds the tree afresh, deletes c.path and checks what is left.
  void Check(const Case& c, bool with_links) {
    SCOPED_TRACE(c.what + ": " + c.path);
    std::filesystem::create_directories(files_test::FsPath(Native(nested_ + "/x")));
    std::filesystem::create_directories(files_test::FsPath(Native(temp_ + "2/x")));
    std::filesystem::create_directories(files_test::FsPath(Native(temp_ + "/work/deep")));
    WriteFile(Native(temp_ + "/work/deep/f"), 1);
    WriteFile(canary_, 1);
    if (with_links) {
      MakeFolderLink(home_, Native(temp_ + "/outlink"));
      MakeFolderLink(home_, Native(temp_ + "/work/link"));  // removed, target kept
    }

    const HRESULT hr = HalvexFileServices::DeleteTemporaryFolder(c.path.c_str());
    EXPECT_TRUE(Exists(canary_));
    EXPECT_TRUE(Exists(Native(nested_ + "/x")));
    EXPECT_TRUE(Exists(Native(temp_ + "2/x")));
    EXPECT_TRUE(Exists(temp_));
    EXPECT_EQ(Exists(Native(temp_ + "/work")), c.result != S_OK);
    EXPECT_EQ(hr, c.result);
  }

  std::string home_, canary_;
  std::string nested_;  // a folder elsewhere whose path holds the temporary directory's
};

TEST_F(TempDeletionTest, DeletesOnlyInsideTheTemporaryDirectory) {
  const std::vector<Case> cases = {
    {"climbs out", Native(temp_ + "/../home/u"), E_FAIL},
    {"holds the temp path", Native(nested_ + "/x"), E_FAIL},
    {"sibling", Native(temp_ + "2/x"), E_FAIL},
    {"temp itself", temp_, E_FAIL},
    {"temp with separator", temp_ + files_test::kSep, E_FAIL},
    {"climbs out after a detour", Native(temp_ + "/a/../../home"), E_FAIL},
    {"relative", Native("tmp/work"), E_FAIL},
    {"empty", "", E_FAIL},
    {"dots and doubled separators", Native(temp_ + "//./work/"), S_OK},
#if defined(_WIN32)
    {"a step back below", Native(temp_ + "/a/../work/"), S_OK},  // as Windows reads it
#else
    {"a step back below", Native(temp_ + "/a/../work/"), E_FAIL},  // refused, never guessed
#endif
  };
  for (const Case& c : cases) Check(c, false);
}

#if !defined(_WIN32)
// On POSIX a backslash is part of a name: deleting TMP/a\b removes that
// folder, never TMP/a/b.
TEST_F(TempDeletionTest, ABackslashInANameIsNoSeparator) {
  std::filesystem::create_directories(temp_ + "/a/b");
  std::filesystem::create_directory(temp_ + "/a\\b");
  EXPECT_EQ(HalvexFileServices::DeleteTemporaryFolder((temp_ + "/a\\b").c_str()), S_OK);
  EXPECT_FALSE(Exists(temp_ + "/a\\b"));
  EXPECT_TRUE(Exists(temp_ + "/a/b"));
}
#endif

// Links are removed as links, never followed, and a path that is itself a
// link is refused.
TEST_F(TempDeletionTest, LinksAreNeverFollowed) {
  if (!MakeFolderLink(home_, Native(temp_ + "/probe"))) {
    GTEST_SKIP() << "no symbolic link to a folder can be made here (Wine makes none)";
  }
  const std::vector<Case> cases = {
      {"folder that is itself a link", Native(temp_ + "/outlink"), XEB_E_ACCESS_DENIED},
      {"holding a link that points out", Native(temp_ + "/work"), S_OK},
      {"dots and doubled separators", Native(temp_ + "//./work/"), S_OK},
      {"a step back through a link", Native(temp_ + "/outlink/../work"), E_FAIL},
  };
  for (const Case& c : cases) Check(c, true);
}

// One thread deletes a work folder again and again while another keeps
// swapping it (and a folder inside it) for a link to an outside canary.
TEST_F(TempFolderTest, SwappingInALinkNeverLeadsTheRemovalOut) {
  const std::string outside = Native(root_ + "/outside");
  const std::string canary = Native(outside + "/canary.txt");
  std::filesystem::create_directories(files_test::FsPath(outside));
  WriteFile(canary, 1);
  const std::string work = Native(temp_ + "/work");
  const std::string link = Native(temp_ + "/link");
  if (!MakeFolderLink(outside, link)) {
    GTEST_SKIP() << "no symbolic link to a folder can be made here (Wine makes none)";
  }
  std::filesystem::remove(files_test::FsPath(link));
  // Renames and removals that lose the race fail; that is part of the game.
  const auto rename = [](const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(files_test::FsPath(from), files_test::FsPath(to), ec);
    return !ec;
  };
  const auto remove = [](const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(files_test::FsPath(path), ec);
  };
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string sub = Native(work + "/sub");
    const std::string old = Native(temp_ + "/old");
    while (!stop.load()) {
      MakeFolder(work);
      MakeFolder(sub);
      WriteFile(Native(sub + "/f"), 1);
      // Swap the inner folder, then the work folder itself, for the link.
      MakeFolderLink(outside, link);
      rename(sub, old);
      rename(link, sub);
      std::error_code ignored;
      std::filesystem::remove_all(files_test::FsPath(old), ignored);
      MakeFolderLink(outside, link);
      if (!rename(link, work)) remove(link);
      std::this_thread::yield();
      if (files_test::IsLink(work)) remove(work);
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int removals = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (SUCCEEDED(HalvexFileServices::DeleteTemporaryFolder(work.c_str()))) ++removals;
    ASSERT_TRUE(Exists(canary));
  }
  stop = true;
  swapper.join();
  EXPECT_TRUE(Exists(canary));
  EXPECT_TRUE(Exists(outside));
  // The swaps raced real removals, not only refusals.
  EXPECT_GT(removals, 0);
  RecordProperty("removals", removals);
}

}  // namespace
