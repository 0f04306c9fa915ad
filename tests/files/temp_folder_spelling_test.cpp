// The temporary-folder services and the folder chains against spellings,
// links, roots and depths that could turn them against the caller.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "HalvexFileServices.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace {

using files_test::Bytes;
using files_test::Exists;
using files_test::MakeFolder;
using files_test::MakeFolderLink;
using files_test::Native;
using files_test::ScratchTest;
using files_test::WriteFile;

#if defined(_WIN32)
constexpr const char* kTempSetting = "TMP";
#else
constexpr const char* kTempSetting = "TMPDIR";
#endif

class TempSpellingTest : public ScratchTest {};

#if !defined(_WIN32)
// The temporary directory spelt R/hop/.., where R/hop is a link to
// R/far/deep, is R/far as the kernel resolves it: R/w lies outside it, and
// R/hop/../w names R/far/w.
TEST_F(TempSpellingTest, TheTemporaryDirectoryIsTheFolderItsSpellingOpens) {
  ASSERT_TRUE(std::filesystem::create_directories(root_ + "/far/deep"));
  ASSERT_TRUE(MakeFolderLink(root_ + "/far/deep", root_ + "/hop"));
  for (const std::string& w : {root_ + "/w", root_ + "/far/w"}) {
    ASSERT_TRUE(MakeFolder(w));
    WriteFile(w + "/f", 1);
  }
  const hfs_test::ScopedEnv temp("TMPDIR", (root_ + "/hop/..").c_str());
  EXPECT_EQ(HalvexFileServices::DeleteTemporaryFolder((root_ + "/w").c_str()), E_FAIL);
  EXPECT_TRUE(Exists(root_ + "/w/f"));
  EXPECT_TRUE(Exists(root_ + "/far/w/f"));

  EXPECT_EQ(HalvexFileServices::DeleteTemporaryFolder((root_ + "/hop/../w").c_str()), S_OK);
  EXPECT_FALSE(Exists(root_ + "/far/w"));
  EXPECT_TRUE(Exists(root_ + "/w/f"));
}
#endif

// A link in the temporary directory never places a new folder elsewhere.
TEST_F(TempSpellingTest, CreationFollowsNoLinkInTheTemporaryDirectory) {
  const std::string out = Native(root_ + "/out");
  ASSERT_TRUE(MakeFolder(out));
  if (!MakeFolderLink(out, Native(temp_ + "/lnk"))) {
    GTEST_SKIP() << "no symbolic link to a folder can be made here (Wine makes none)";
  }
  XEBUnicodeString full("before"), name;
  EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder("lnk/sub", full, name, 0),
            XEB_E_ACCESS_DENIED);
  EXPECT_EQ(Bytes(full), "before");
  EXPECT_EQ(HalvexFileServices::CreateUniqueTemporaryFolder("lnk/u", full, name),
            XEB_E_ACCESS_DENIED);
  EXPECT_EQ(Bytes(full), "before");
  EXPECT_TRUE(std::filesystem::is_empty(files_test::FsPath(out)));

  ASSERT_TRUE(MakeFolder(Native(temp_ + "/real")));
  EXPECT_EQ(HalvexFileServices::CreateTemporaryFolder(Native("real/sub").c_str(), full, name, 0),
            S_OK);
  EXPECT_EQ(Bytes(full), Native(temp_ + "/real/sub"));
  EXPECT_TRUE(Exists(Bytes(full)));
}

// With the temporary directory at a root or at the home folder, every path
// beneath would be the caller's to delete: nothing is.
TEST_F(TempSpellingTest, ARootOrTheHomeFolderAnchorsNothing) {
  const std::string victim = Native(root_ + "/victim");
  ASSERT_TRUE(MakeFolder(victim));
  WriteFile(Native(victim + "/f"), 1);
#if defined(_WIN32)
  const std::string file_system_root = root_.substr(0, 3);  // "C:\"
  const char* home_setting = "USERPROFILE";
#else
  const std::string file_system_root = "/";
  const char* home_setting = "HOME";
#endif
  {
    const hfs_test::ScopedEnv temp(kTempSetting, file_system_root.c_str());
    EXPECT_EQ(HalvexFileServices::DeleteTemporaryFolder(victim.c_str()), E_FAIL);
  }
  {
    const hfs_test::ScopedEnv home(home_setting, root_.c_str());
    const hfs_test::ScopedEnv temp(kTempSetting, root_.c_str());
    EXPECT_EQ(HalvexFileServices::DeleteTemporaryFolder(victim.c_str()), E_FAIL);
  }
  EXPECT_TRUE(Exists(Native(victim + "/f")));
}

#if defined(_WIN32)
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Windows compares names without regard to case, and \\?\ is the same path.
TEST_F(TempSpellingTest, WindowsSpellingsOfTheTemporaryDirectory) {
  struct Row {
    const char* what;
    std::string temp;  // TMP
    std::string path;  // the folder to delete
  };
  const std::vector<Row> rows = {
      {"path in lower case", temp_, Lower(temp_) + "\\work"},
      {"TMP in upper case", Upper(temp_), temp_ + "\\work"},
      {"verbatim prefix", temp_, "\\\\?\\" + temp_ + "\\work"},
      {"forward slashes", temp_, temp_ + "/work"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(MakeFolder(temp_ + "\\work"));
    WriteFile(temp_ + "\\work\\f", 1);
    const hfs_test::ScopedEnv temp("TMP", row.temp.c_str());
    EXPECT_EQ(HalvexFileServices::DeleteTemporaryFolder(row.path.c_str()), S_OK);
    EXPECT_FALSE(Exists(temp_ + "\\work"));
  }
}
#endif

// Counts the existence questions and pretends to create the folders it is
// asked for, remembering only the first and the last.
struct ChainCounter : xeb::FileSystemWrapper {
  ChainCounter() : FileSystemWrapper(xeb::Default<xeb::FileSystem>()) {}
  int questions = 0;
  int creations = 0;
  std::string first, last;
  XEBLibStatus GetFileInfo(const XEBUnicodeString& path, struct stat& record) override {
    ++questions;
    return target().GetFileInfo(path, record);
  }
  HRESULT MakeDirectory(const XEBUnicodeString& path, int) override {
    if (creations++ == 0) first = Bytes(path);
    last = Bytes(path);
    return S_OK;
  }
};

// One question per level up the chain and a copy of the path per level made
// a walk quadratic and deep recursion a crash; a chain of 6,000 missing
// levels is found with a few dozen questions.
TEST_F(TempSpellingTest, AChainOfThousandsOfLevelsTakesFewQuestions) {
  std::string chain = root_;
  for (int i = 0; i < 6000; ++i) chain += std::string{files_test::kSep, 'a'};
  ChainCounter counter;
  xeb::ScopedService<xeb::FileSystem> guard(counter);
  XEBUnicodeString path(chain.c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(path), S_OK);
  EXPECT_LE(counter.questions, 40);
  EXPECT_EQ(counter.creations, 6000);
  EXPECT_EQ(counter.first, root_ + files_test::kSep + "a");
  EXPECT_EQ(counter.last, chain);
}

#if defined(_WIN32)
TEST_F(TempSpellingTest, ForwardSlashesSeparateAChainOnWindows) {
  XEBUnicodeString path((root_ + "/fa/fb\\fc").c_str());
  EXPECT_EQ(HalvexFileServices::TestFolders(path), S_OK);
  EXPECT_TRUE(Exists(root_ + "\\fa\\fb\\fc"));
}
#else
// A path the system cannot hold (40,000 levels, 80,000 bytes) fails
// cleanly, on a 1 MiB stack.
TEST_F(TempSpellingTest, AChainTooLongForTheSystemFailsCleanly) {
  std::string chain = root_ + "/long";
  for (int i = 0; i < 40000; ++i) chain += "/a";
  const int failed = hfs_test::RunInChild([&chain] {
    const rlimit stack{1 << 20, 1 << 20};
    if (setrlimit(RLIMIT_STACK, &stack) != 0) return 1;
    XEBUnicodeString path(chain.c_str());
    return HalvexFileServices::TestFolders(path) == E_FAIL ? 0 : 2;
  });
  EXPECT_EQ(failed, 0);
}
#endif

}  // namespace
