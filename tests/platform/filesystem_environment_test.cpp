// The environment as the platform reads it.
#include "FileSystemTestSupport.h"

namespace fs_test {
namespace {

TEST(EnvironmentTest, GetEnvGivesTheValueAsUtf8OrNull) {
  {
    const hfs_test::ScopedEnv env("XEB_TEST_VARIABLE", "value \xC3\xA9\xE2\x82\xAC");
    const char* first = XEBGetEnv("XEB_TEST_VARIABLE");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "value \xC3\xA9\xE2\x82\xAC");
#if defined(_WIN32)
    // Text handed out earlier stays as it was when the value changes.
    const hfs_test::ScopedEnv other("XEB_TEST_VARIABLE", "other");
    EXPECT_STREQ(XEBGetEnv("XEB_TEST_VARIABLE"), "other");
    EXPECT_STREQ(first, "value \xC3\xA9\xE2\x82\xAC");
#endif
  }
  EXPECT_EQ(XEBGetEnv("XEB_TEST_VARIABLE"), nullptr);
  EXPECT_EQ(XEBGetEnv(nullptr), nullptr);
}

}  // namespace
}  // namespace fs_test
