// The temporary directory: where the environment puts it, and what a
// success that hands back no string leaves.
#include "FileSystemTestSupport.h"

namespace fs_test {
namespace {

TEST_F(FileSystemTest, TheTemporaryDirectoryFollowsTheEnvironment) {
  struct Case {
    std::string value;  // of the variable; "(unset)" unsets it
    std::string expected;
  };
#if defined(_WIN32)
  const char* const variable = "TMP";
  // The answer ends in a backslash, given one or not.
  const Case cases[] = {{Root(), Root() + "\\"}, {Root() + "\\", Root() + "\\"}};
#else
  const char* const variable = "TMPDIR";
  const Case cases[] = {
      {"/var/tmp/elsewhere", "/var/tmp/elsewhere"}, {"", "/tmp"}, {"(unset)", "/tmp"}};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const hfs_test::ScopedEnv env(variable, c.value == "(unset)" ? nullptr : c.value.c_str());
    XEBUnicodeString* temp = nullptr;
    ASSERT_EQ(XEBGetTempDirectory(&temp), S_OK);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(Bytes(*temp), c.expected);
    delete temp;
  }
  EXPECT_EQ(XEBGetTempDirectory(nullptr), E_INVALIDARG);
}

// A file system whose temporary-directory query answers as told.
struct TempAnswer : xeb::FileSystemWrapper {
  using FileSystemWrapper::FileSystemWrapper;
  HRESULT answer = S_OK;
  bool with_string = true;
  HRESULT GetTempDirectory(XEBUnicodeString*& temp) override {
    if (with_string) temp = new XEBUnicodeString("/fake/tmp");
    return answer;
  }
};

TEST(TempDirectoryTest, HandsBackOnlyWhatASuccessGave) {
  TempAnswer fake(xeb::Default<xeb::FileSystem>());
  const xeb::ScopedService<xeb::FileSystem> guard(fake);
  XEBUnicodeString sentinel("untouched");
  XEBUnicodeString* temp = &sentinel;

  fake.answer = E_FAIL;  // a failure that made a string anyway: it is released
  EXPECT_EQ(XEBGetTempDirectory(&temp), E_FAIL);
  EXPECT_EQ(temp, &sentinel);

  fake.answer = S_FALSE;  // a positive success comes through as it is
  fake.with_string = false;
  temp = nullptr;
  EXPECT_EQ(XEBGetTempDirectory(&temp), S_FALSE);
  EXPECT_EQ(temp, nullptr);
}

}  // namespace
}  // namespace fs_test
