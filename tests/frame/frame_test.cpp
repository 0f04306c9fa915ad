/*
 * Checks how HalvexFileServices splits and joins paths, first against the file system in place by
 * default and then against a scripted one. The table tests compare results byte for byte and
 * confirm that the inputs come back unchanged. The scripted tests install a ScriptedPaths object
 * through xeb::ScopedService, call the same static functions, and read back what reached the
 * override and what the caller was given. The installed service is shared state, so each
 * replacement lives in a scope that ends before the default is needed again.
 */
#include <gtest/gtest.h>

#include <string>

#include "HalvexFileServices.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformSeam.h"
#include "support/RealFiles.h"

namespace {

using hfs_test::Bytes;
using hfs_test::kSep;

TEST(FrameTest, MarkerReturnsOneOnEveryCall) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TORVANE_QUIB2_INTERNAL_HalvexFileServices(), 1);
}

TEST(FrameTest, SplitFolderAndFileName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
  };
  const Case cases[] = {
      {"/srv/data/plan.txt", "/srv/data", "plan.txt"},
      {"C:\\work\\report.txt", "C:\\work", "report.txt"},
      {"a/b\\c", "a/b", "c"},  // both separators count
      {"plan.txt", "", "plan.txt"},
      {"/plan.txt", "/", "plan.txt"},  // a root keeps its separator
      {"C:\\plan.txt", "C:\\", "plan.txt"},
      {"/srv/data/", "/srv/data", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The outputs start non-empty, so a row expecting "" passes only if the split really clears
    // the old text.
    XEBUnicodeString path(c.path), folder("old folder"), file("old file");
    EXPECT_EQ(HalvexFileServices::SplitFolderAndFileName(path, folder, file), S_OK);
    EXPECT_EQ(Bytes(folder), c.folder);
    EXPECT_EQ(Bytes(file), c.file);
    EXPECT_EQ(Bytes(path), c.path);
  }
}

TEST(FrameTest, CreateFullPathJoinsWithTheNativeSeparator) {
  struct Case {
    const char* folder;
    const char* name;
    std::string full;
  };
  const Case cases[] = {
      {"/srv/data", "plan.txt", std::string("/srv/data") + kSep + "plan.txt"},
      {"/srv/data/", "plan.txt", "/srv/data/plan.txt"},
      {"", "plan.txt", "plan.txt"},
      {"/srv/data", "", "/srv/data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    XEBUnicodeString folder(c.folder), name(c.name), full("previous");
    EXPECT_EQ(HalvexFileServices::CreateFullPath(folder, name, full), S_OK);
    EXPECT_EQ(Bytes(full), c.full);
    EXPECT_EQ(Bytes(folder), c.folder);
    EXPECT_EQ(Bytes(name), c.name);
  }
}

TEST(FrameTest, CreateFullPathIntoTheFolderItself) {
  XEBUnicodeString folder("/srv/data"), name("plan.txt");
  // The folder is also the output here, so the join must read it before overwriting it.
  EXPECT_EQ(HalvexFileServices::CreateFullPath(folder, name, folder), S_OK);
  EXPECT_EQ(Bytes(folder), std::string("/srv/data") + kSep + "plan.txt");
}

// A file system whose join and split answer what the test sets.
class ScriptedPaths : public xeb::FileSystemWrapper {
 public:
  ScriptedPaths() : FileSystemWrapper(xeb::Default<xeb::FileSystem>()) {}

  HRESULT MakePath(XEBUnicodeString& folder, const XEBUnicodeString&) override {
    // The folder argument is recorded but not changed, so whatever the caller finds in its output
    // was put there before the join.
    ++joins;
    seen_folder = Bytes(folder);
    return join_result;
  }
  HRESULT SplitPath(const XEBUnicodeString&, XEBUnicodeString& folder, XEBUnicodeString&) override {
    // Only the folder is written before the failure, which lets a test tell a partial result from
    // an untouched one.
    folder = "partial";
    return E_FAIL;
  }

  HRESULT join_result = E_FAIL;
  int joins = 0;
  std::string seen_folder;
};

TEST(FrameTest, CreateFullPathPassesTheJoinResultOnUnchanged) {
  // The value 2 is a success code other than S_OK, so folding results into plain success or
  // failure would be caught.
  for (HRESULT code : {E_FAIL, XEB_E_ACCESS_DENIED, static_cast<HRESULT>(2)}) {
    SCOPED_TRACE(code);
    ScriptedPaths fs;
    fs.join_result = code;
    // Declared after fs, so it is destroyed first and the installation ends while fs still exists.
    xeb::ScopedService<xeb::FileSystem> installed(fs);
    XEBUnicodeString folder("/srv/data"), name("plan.txt"), full("previous");
    EXPECT_EQ(HalvexFileServices::CreateFullPath(folder, name, full), code);
    EXPECT_EQ(fs.joins, 1);
    EXPECT_EQ(fs.seen_folder, "/srv/data");  // the out path held the folder before the join
    EXPECT_EQ(Bytes(full), "/srv/data");
    EXPECT_EQ(Bytes(folder), "/srv/data");
    EXPECT_EQ(Bytes(name), "plan.txt");
  }
}

TEST(FrameTest, SplitFolderAndFileNameSucceedsWhateverTheSplitSays) {
  ScriptedPaths fs;
  xeb::ScopedService<xeb::FileSystem> installed(fs);
  XEBUnicodeString path("/srv/data/plan.txt"), folder, file("untouched");
  // The E_FAIL from SplitPath does not reach the caller, so S_OK here says nothing about whether
  // both outputs were filled.
  EXPECT_EQ(HalvexFileServices::SplitFolderAndFileName(path, folder, file), S_OK);
  EXPECT_EQ(Bytes(folder), "partial");
  EXPECT_EQ(Bytes(file), "untouched");
}

TEST(FrameTest, TheScopedInstallerPutsTheRealFileSystemBack) {
  {
    ScriptedPaths fs;
    xeb::ScopedService<xeb::FileSystem> installed(fs);
    EXPECT_EQ(&xeb::Current<xeb::FileSystem>(), &fs);
  }
  // Comparing addresses proves it is the same default object, not merely one that behaves alike.
  EXPECT_EQ(&xeb::Current<xeb::FileSystem>(), &xeb::Default<xeb::FileSystem>());
  XEBUnicodeString folder("a"), name("b"), full;
  EXPECT_EQ(HalvexFileServices::CreateFullPath(folder, name, full), S_OK);
  EXPECT_EQ(Bytes(full), std::string("a") + kSep + "b");
}

}  // namespace
