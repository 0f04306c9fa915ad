/*
 * Checks how the settings folder, the definitions file and the message catalogue are located from
 * environment variables. The portable tests install a fixed map of variables as the environment
 * service, so the machine's own settings play no part. The Windows tests change the real process
 * environment through a scoped guard and then call the same functions, which must see each change
 * at once. In both styles the scoped object has to exist before the call under test, and it undoes
 * its change when its block ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/XEBDLName.h"
#include "platform/XEBEnvironmentSeam.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBMsgCatalog.h"
#include "platform/XEBSettings.h"
#include "support/FixedEnvironment.h"
#include "support/ScopedTempDir.h"

#if defined(_WIN32)
#include <windows.h>

#include <fstream>
#endif

namespace {

using hfs_test::FixedEnvironment;

// Returns a string rather than a pointer, so comparing it with a literal compares the characters
// and not two addresses.
std::string Narrow(const XEBUnicodeString& text) { return text.ConvertToChar(); }

TEST(SettingsTest, TheFolderComesFromTheFirstVariableThatIsSet) {
#if defined(_WIN32)
  const std::string home_row = "C:\\Users\\u\\AppData\\Roaming\\Halvex";
  const std::map<std::string, std::string> home_only = {
      {"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}};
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
  // An override that is set but empty counts as unset here: the folder falls back to the home row
  // instead of becoming an empty path.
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
    // Declared after env and so destroyed before it, which ends the installation while env still
    // exists; each row starts with its own variables.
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
  // The fresh temporary folder holds neither a nor b, so the call has to create three levels.
  const std::filesystem::path wanted = dir.path() / "a" / "b" / "settings";
  FixedEnvironment env({{"XEBSettingsDir", wanted.string()}});
  xeb::ScopedService<xeb::Environment> installed(env);
  XEBUnicodeString folder;
  ASSERT_EQ(XEBGetSettingsDirectory(folder, true), S_OK);
  EXPECT_TRUE(std::filesystem::is_directory(wanted));
  EXPECT_EQ(XEBGetSettingsDirectory(folder, true), S_OK);  // already there
}

#if defined(_WIN32)
// Sets a variable with SetEnvironmentVariableW alone, past the C runtime's
// copy of the environment, and puts the old value back afterwards.
class ScopedWin32Variable {
 public:
  // A null value removes the variable. GetEnvironmentVariableW returns the length without the
  // terminator, or the size needed when the buffer is too small, so only lengths from 1 to 32767
  // are saved as an old value.
  ScopedWin32Variable(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t old[32768];
    const DWORD length = GetEnvironmentVariableW(name, old, 32768);
    if (length > 0 && length < 32768) old_ = std::wstring(old, length);
    SetEnvironmentVariableW(name, value);
  }
  ~ScopedWin32Variable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
  ScopedWin32Variable(const ScopedWin32Variable&) = delete;
  ScopedWin32Variable& operator=(const ScopedWin32Variable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers pass string
  // literals.
  const wchar_t* name_;
  // Without a value, the destructor passes null and the variable is removed.
  std::optional<std::wstring> old_;
};

// Goes through a path because its u8string gives UTF-8 whatever the ANSI code page is; the char8_t
// units are then copied into a plain string.
std::string Utf8(const std::wstring& wide) {
  const std::u8string text = std::filesystem::path(wide).u8string();
  return std::string(text.begin(), text.end());
}

// Every variable the platform reads is read as the process's environment
// holds it at the call: a value set after start-up counts, and so does one
// changed or removed later.
TEST(SettingsTest, VariablesSetAfterStartUpAreReadAtTheCall) {
  const std::wstring first = L"C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b \u56f3";
  const std::wstring second = L"D:\\caf\u00e9";
  const wchar_t* names[] = {L"XEBReport", L"XEBSettingsDir", L"APPDATA", L"XEBDLNameDefinitions",
                            L"XEBMsgCatalogPath"};
  for (const wchar_t* name : names) {
    const std::string narrow = Utf8(name);
    SCOPED_TRACE(narrow);
    {
      const ScopedWin32Variable set(name, first.c_str());
      const char* value = XEBGetEnv(narrow.c_str());
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value, Utf8(first));
      // Saves first as its old value. At the end of the block it is destroyed before set, so first
      // comes back and then the value from before the test.
      const ScopedWin32Variable changed(name, second.c_str());
      value = XEBGetEnv(narrow.c_str());
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value, Utf8(second));
    }
    const ScopedWin32Variable removed(name, nullptr);
    EXPECT_EQ(XEBGetEnv(narrow.c_str()), nullptr);
  }
  // A variable set to nothing still reads as an empty string, distinct from the null of a removed
  // one.
  const ScopedWin32Variable empty(L"XEBReport", L"");
  EXPECT_STREQ(XEBGetEnv("XEBReport"), "");
}

// And the services that stand on them follow, each at its next call.
TEST(SettingsTest, TheSettingsFolderAndFilesFollowTheVariablesSetNow) {
  // Both overrides are removed first, since an inherited one would take precedence over the
  // APPDATA value set below.
  const ScopedWin32Variable no_settings(L"XEBSettingsDir", nullptr);
  const ScopedWin32Variable no_definitions(L"XEBDLNameDefinitions", nullptr);
  XEBUnicodeString folder;
  {
    const ScopedWin32Variable appdata(L"APPDATA", L"C:\\Roaming \u56f3");
    ASSERT_EQ(XEBGetSettingsDirectory(folder, false), S_OK);
    // The three bytes are the UTF-8 form of U+56F3.
    EXPECT_EQ(Narrow(folder), "C:\\Roaming \xE5\x9B\xB3\\Halvex");
    XEBUnicodeString file;
    ASSERT_EQ(XEBGetDLNameDefinitionsFile(file, false), S_OK);
    EXPECT_EQ(Narrow(file), "C:\\Roaming \xE5\x9B\xB3\\Halvex\\DLNameDefinitions.txt");
  }
  {
    // The override is used as it stands, with no Halvex folder added.
    const ScopedWin32Variable settings(L"XEBSettingsDir", L"C:\\cfg");
    ASSERT_EQ(XEBGetSettingsDirectory(folder, false), S_OK);
    EXPECT_EQ(Narrow(folder), "C:\\cfg");
  }
  {
    // This variable names the file itself, not the folder that holds it.
    const ScopedWin32Variable definitions(L"XEBDLNameDefinitions", L"C:\\team\\names.txt");
    XEBUnicodeString file;
    ASSERT_EQ(XEBGetDLNameDefinitionsFile(file, false), S_OK);
    EXPECT_EQ(Narrow(file), "C:\\team\\names.txt");
  }

  // A catalogue folder named outside the ANSI code page, named after start-up.
  hfs_test::ScopedTempDir dir;
  ASSERT_TRUE(dir.valid());
  const std::filesystem::path catalogs =
      dir.path() / L"\u041a\u0430\u0442\u0430\u043b\u043e\u0433 \u56f3";
  ASSERT_TRUE(std::filesystem::create_directory(catalogs));
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // catalogue is read.
  std::ofstream(catalogs / L"Probe.msg", std::ios::binary) << "Key = found\n";
  const ScopedWin32Variable over(L"XEBMsgCatalogPath", catalogs.wstring().c_str());
  EXPECT_EQ(
      XEBMsgCatalog::BuildMessage("Probe", "Key", nullptr, 0, XEBUnicodeString("missing"), nullptr)
          .ConvertToChar(),
      std::string("found"));
}
#endif

}  // namespace
