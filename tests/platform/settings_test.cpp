#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/XEBEnvironmentSeam.h"
#include "platform/XEBSettings.h"
#include "support/FixedEnvironment.h"
#include "support/ScopedTempDir.h"

namespace {

using hfs_test::FixedEnvironment;

std::string Narrow(const XEBUnicodeString& text) { return text.ConvertToChar(); }

TEST(SettingsTest, TheFolderComesFromTheFirstVariableThatIsSet) {
#if defined(_WIN32)
  const std::string home_row = "C:\\Users\\u\\AppData\\Roaming\\Halvex";
  const std::map<std::string, std::string> home_only = {{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}};
#else
  const std::string home_row = "/home/u/.config/halvex";
  const std::map<std::string, std::string> home_only = {{"HOME", "/home/u"}};
#endif
  struct Row {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  std::map<std::string, std::string> both = home_only;
  both["XEBSettingsDir"] = "/srv/cfg";
  std::map<std::string, std::string> empty_override = home_only;
  empty_override["XEBSettingsDir"] = "";
  const Row rows[] = {
      {both, "/srv/cfg"},
      {home_only, home_row},
      {empty_override, home_row},
#if !defined(_WIN32)
      {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x/cfg"}}, "/x/cfg/halvex"},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    FixedEnvironment env(row.env);
    xeb::ScopedService<xeb::Environment> installed(env);
    XEBUnicodeString folder("untouched");
    ASSERT_EQ(XEBGetSettingsDirectory(folder, false), S_OK);
    EXPECT_EQ(Narrow(folder), row.folder);
  }
}

TEST(SettingsTest, NoVariableIsAFailureThatLeavesTheFolderAlone) {
  FixedEnvironment env({});
  xeb::ScopedService<xeb::Environment> installed(env);
  XEBUnicodeString folder("untouched");
  EXPECT_EQ(XEBGetSettingsDirectory(folder, false), E_FAIL);
  EXPECT_EQ(Narrow(folder), "untouched");
}

TEST(SettingsTest, CreatingMakesTheMissingParentsToo) {
  hfs_test::ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  const std::filesystem::path wanted = dir.path() / "a" / "b" / "settings";
  FixedEnvironment env({{"XEBSettingsDir", wanted.string()}});
  xeb::ScopedService<xeb::Environment> installed(env);
  XEBUnicodeString folder;
  ASSERT_EQ(XEBGetSettingsDirectory(folder, true), S_OK);
  EXPECT_TRUE(std::filesystem::is_directory(wanted));
  EXPECT_EQ(XEBGetSettingsDirectory(folder, true), S_OK);  // already there
}

}  // namespace
