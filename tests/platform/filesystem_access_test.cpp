// Access on real files: what the owner may do, what a file's own rights
// refuse, and whether a new file may be created in a folder.
#include "FileSystemTestSupport.h"

namespace fs_test {
namespace {

TEST_F(FileSystemTest, AccessOfTheOwner) {
  WriteFile(Path("file"));
  const struct {
    const char* name;
    int mode;
    int flags;
    HRESULT expected;
  } cases[] = {
      {"file", XEB_ACCESS_READ, 0, S_OK},
      {"file", XEB_ACCESS_WRITE, 0, S_OK},
      {"file", XEB_ACCESS_READ | XEB_ACCESS_WRITE, 0, S_OK},
      {"missing", XEB_ACCESS_READ, 0, XEB_E_FILE_NOT_FOUND},
      {"file", XEB_ACCESS_READ, 1, E_INVALIDARG},
      {"file", 1, 0, E_INVALIDARG},  // execute is not a mode of the query
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    const XEBUnicodeString path = UPath(c.name);
    EXPECT_EQ(_XEBFileAccess(path, c.mode, c.flags), c.expected);
    EXPECT_EQ(XEBFileAccess(&path, c.mode, c.flags), c.expected);
  }
  EXPECT_EQ(XEBFileAccess(nullptr, XEB_ACCESS_READ, 0), XEBConvertError(6, 7));
}

TEST(ConvertErrorTest, PacksKindAndDetailIntoAFailureCode) {
  EXPECT_EQ(XEBConvertError(6, 7), static_cast<HRESULT>(0x80060007L));
  EXPECT_EQ(XEBConvertError(0, 0), static_cast<HRESULT>(0x80000000L));  // still a failure
  EXPECT_EQ(XEBConvertError(0x7FF, 0xFFFF), static_cast<HRESULT>(0x87FFFFFFL));
  EXPECT_EQ(XEBConvertError(0x801, 0x10002), static_cast<HRESULT>(0x80010002L));  // masked
}

TEST_F(FileSystemTest, AccessIsRefusedWhereTheFileSaysSo) {
  WriteFile(Path("read-only"));
  ASSERT_TRUE(hfs_test::MakeReadOnly(Path("read-only")));
  struct Case {
    const char* name;
    int mode;
    HRESULT expected;
  };
  std::vector<Case> cases = {
      {"read-only", XEB_ACCESS_READ, S_OK},
      {"read-only", XEB_ACCESS_WRITE, XEB_E_ACCESS_DENIED},
      {"read-only", XEB_ACCESS_READ | XEB_ACCESS_WRITE, XEB_E_ACCESS_DENIED},
  };
#if !defined(_WIN32)
  // Windows has no file that may not even be read without access-control
  // lists, which Wine does not keep.
  WriteFile(Path("owner-only"));
  ASSERT_EQ(chmod(Path("owner-only").c_str(), 0600), 0);
  cases.insert(cases.end(), {{"owner-only", XEB_ACCESS_READ, XEB_E_ACCESS_DENIED},
                             {"owner-only", XEB_ACCESS_WRITE, XEB_E_ACCESS_DENIED}});
#endif
  // The number of the first row that went wrong, 0 when none did.
  auto check = [&] {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (_XEBFileAccess(UPath(cases[i].name), cases[i].mode, 0) != cases[i].expected) {
        return static_cast<int>(i + 1);
      }
    }
    return 0;
  };
#if defined(_WIN32)
  // The attribute binds everyone; the runtime's write test refuses it also
  // under Wine, where the superuser could still open the file for writing.
  const int wrong = check();
#else
  // Permissions do not bind root: ask as an unprivileged user, who must be
  // able to enter the folder.
  ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
  constexpr int kFolderUnreachable = 50;  // a TMPDIR below a private folder, say
  const int wrong = hfs_test::RunAsNobody(
      [&] { return access(Root().c_str(), X_OK) != 0 ? kFolderUnreachable : check(); });
  if (wrong == kFolderUnreachable) GTEST_SKIP() << "an unprivileged user cannot reach " << Root();
#endif
  EXPECT_EQ(wrong, 0) << "first row that went wrong (from 1)";
}

#if !defined(_WIN32)
constexpr int kNobodyCannotReach = 50;

int CheckNobodyMayCreateOnlyInTheOpenFolder(const std::string& folder) {
  if (access(folder.c_str(), X_OK) != 0) return kNobodyCannotReach;
  if (XEBMayCreateIn(XEBUnicodeString((folder + "/open").c_str())) != S_OK) return 1;
  if (XEBMayCreateIn(XEBUnicodeString((folder + "/closed").c_str())) != XEB_E_ACCESS_DENIED) {
    return 2;
  }
  // Write permission without search permission lets nothing be made either.
  if (XEBMayCreateIn(XEBUnicodeString((folder + "/write-only").c_str())) != XEB_E_ACCESS_DENIED) {
    return 3;
  }
  return 0;
}
#endif

TEST_F(FileSystemTest, MayCreateInTellsWhatStandsInTheWay) {
  fs::create_directory(Path("folder"));
  WriteFile(Path("file"));
  struct Case {
    std::string name;
    HRESULT expected;
  };
  std::vector<Case> cases = {
      {"folder", S_OK},
      {"missing", XEB_E_FILE_NOT_FOUND},
      {"file", XEB_E_DIRECTORY},
  };
#if defined(_WIN32)
  // A folder's read-only attribute does not stop creation in it.
  fs::create_directory(Path("read-only"));
  ASSERT_TRUE(hfs_test::MakeReadOnly(Path("read-only")));
  cases.push_back({"read-only", S_OK});
  cases.push_back({"folder\\", S_OK});
#else
  ASSERT_EQ(symlink("folder", Path("link-to-folder").c_str()), 0);
  ASSERT_EQ(symlink("missing", Path("dangling").c_str()), 0);
  cases.push_back({"link-to-folder", S_OK});
  cases.push_back({"dangling", XEB_E_FILE_NOT_FOUND});
  cases.push_back({"file/below", XEB_E_PATH_NOT_FOUND});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XEBMayCreateIn(UPath(c.name)), c.expected);
  }
  const XEBUnicodeString cut =
      XEBUnicodeString::FromUtf16(std::u16string(UPath("folder").Utf16()) + u'\0' + u"x");
  EXPECT_EQ(XEBMayCreateIn(cut), E_INVALIDARG);

#if defined(_WIN32)
  // The trial creation leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(Path("folder")));
  EXPECT_TRUE(fs::is_empty(Path("read-only")));
#else
  EXPECT_EQ(XEBMayCreateIn("/proc/self/fd/0/x"), XEB_E_PATH_NOT_FOUND);
  // The folder's mode decides for anyone but the superuser: ask as nobody.
  fs::create_directory(Path("open"));
  fs::create_directory(Path("closed"));
  fs::create_directory(Path("write-only"));
  ASSERT_EQ(chmod(Path("open").c_str(), 0777), 0);
  ASSERT_EQ(chmod(Path("closed").c_str(), 0555), 0);
  ASSERT_EQ(chmod(Path("write-only").c_str(), 0666), 0);
  ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
  const int failed =
      hfs_test::RunAsNobody([&] { return CheckNobodyMayCreateOnlyInTheOpenFolder(Root()); });
  if (failed == kNobodyCannotReach) GTEST_SKIP() << "nobody cannot reach " << Root();
  EXPECT_EQ(failed, 0) << "first check that went wrong (from 1)";
#endif
}

}  // namespace
}  // namespace fs_test
