/*
 * Calls the DLName services with tables of rows and checks the HRESULT, the text or flag written
 * back, and often the calls made underneath. Names are registered in the fixture's real registry,
 * while the services reach it through the fault-switch wrapper installed over it, so a row can
 * make one registry call misbehave and leave the others real. File system, environment and
 * components are swapped the same way, by a scoped object that must be declared after the fake it
 * installs. Outputs are mostly preset to a marker such as "keep" or 7, which tells a value left
 * alone from one that was written. Switches outlive a row, so a row has to set each one it depends
 * on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DLNameTestSupport.h"
#include "HalvexFileServices.h"
#include "platform/XEBComponentsSeam.h"
#include "platform/XEBEnvironmentSeam.h"
#include "platform/XEBFileSystemSeam.h"
#include "platform/XEBIFmuFileAccessAdminSettingAtt.h"
#include "support/FixedEnvironment.h"
#if !defined(_WIN32)
#include "support/AllocationCount.h"
#endif

namespace {

using dlname_test::Narrow;
using dlname_test::RegistryTest;

using DLNameServicesTest = RegistryTest;

// Copies the list into a vector, so that a failed comparison prints the names and their order.
std::vector<std::string> Items(const XEBListValXEBUnicodeString& list) {
  std::vector<std::string> items;
  // List positions run from 1 to Size() inclusive, unlike the vector's.
  for (int i = 1; i <= list.Size(); ++i) items.push_back(Narrow(list[i]));
  return items;
}

using hfs_test::FixedEnvironment;

// A file system on which every status query finds a regular file.
class EverythingIsAFile : public xeb::FileSystemWrapper {
 public:
  // Wraps the default file system, so calls other than the status query keep their real behaviour.
  EverythingIsAFile() : FileSystemWrapper(xeb::Default<xeb::FileSystem>()) {}
  HRESULT FileStat(const XEBUnicodeString&, struct stat& record, int) override {
    // Clearing the record first leaves no stale field from the caller beside the mode.
    record = {};
    record.st_mode = S_IFREG | 0644;
    return S_OK;
  }
};

// DOCS is registered second, so finding it shows that the walk goes past a first name that does
// not match. A list that fails or has no array gives 0, the same answer as an unknown name.
TEST_F(DLNameServicesTest, CheckIfDLNameExistsWalksTheList) {
  Register("DATA", "work/data");
  Register("DOCS", "docs");
  struct Row {
    const char* name;
    HRESULT list_failure;
    bool without_array;
    unsigned char exists;
  } rows[] = {
      {"DOCS", S_OK, false, 1},   {"DATA", S_OK, false, 1},
      {"TEMP", S_OK, false, 0},   {"docs", S_OK, false, 0},  // case counts
      {"DOCS", E_FAIL, false, 0}, {"DOCS", E_OUTOFMEMORY, false, 0},
      {"DOCS", S_OK, true, 0},  // a success without an array is no list
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.without_array ? " no array" : "") +
                 (FAILED(row.list_failure) ? " failing list" : ""));
    // Both switches are written for each row because the fixture keeps them. The list call looks
    // at list_failure first, so E_OUTOFMEMORY left over from the sixth row would hide the missing
    // array of the seventh.
    faults.list_failure = row.list_failure;
    faults.list_without_array = row.without_array;
    XEBUnicodeString name(row.name);
    // 7 is neither answer, so a call that forgets to write its output fails the row.
    unsigned char exists = 7;
    HalvexMorlaDLNameServices::CheckIfDLNameExists(name, exists);
    EXPECT_EQ(exists, row.exists);
  }
}

// The flag starts at 1, so the 0 must have been written. The call count is exact because the
// fixture, and its counter with it, is new for each test.
TEST_F(DLNameServicesTest, CheckIfDLNameExistsOnAnEmptyRegistryWritesZero) {
  XEBUnicodeString name("DATA");
  unsigned char exists = 1;
  HalvexMorlaDLNameServices::CheckIfDLNameExists(name, exists);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(faults.list_calls, 1);
}

// Strings are appended whatever the result, even after a failure. S_OK comes back when the
// sub-list result is exactly S_OK and the list is not empty afterwards; what the list held before
// counts, so nothing handed over gives E_FAIL for an empty list but S_OK for one holding X.
// S_FALSE, a success code, becomes E_FAIL.
TEST_F(DLNameServicesTest, GetDLNamesAppendsWhatTheSubListHandsBack) {
  struct Row {
    const char* label;
    HRESULT result;
    std::vector<std::string> handed;
    std::vector<std::string> before;
    HRESULT expected;
    std::vector<std::string> after;
  } rows[] = {
      {"two strings, S_OK", S_OK, {"A", "B"}, {}, S_OK, {"A", "B"}},
      {"S_FALSE with strings", S_FALSE, {"A", "B"}, {}, E_FAIL, {"A", "B"}},
      {"failure with a string", E_FAIL, {"A"}, {"X"}, E_FAIL, {"X", "A"}},
      {"nothing, S_OK, empty list", S_OK, {}, {}, E_FAIL, {}},
      {"nothing, S_OK, list held one", S_OK, {}, {"X"}, S_OK, {"X"}},
      {"appended after what was there", S_OK, {"B"}, {"X"}, S_OK, {"X", "B"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    faults.sublist_answer = true;
    faults.sublist_result = row.result;
    faults.sublist_strings = row.handed;
    XEBListValXEBUnicodeString list;
    for (const std::string& item : row.before) list.Append(XEBUnicodeString(item.c_str()));
    XEBUnicodeString prefix("A");
    EXPECT_EQ(HalvexMorlaDLNameServices::GetDLNames(&prefix, list), row.expected);
    // Compares addresses, not texts: a copy of the prefix with the same characters would fail.
    EXPECT_EQ(faults.sublist_prefix, &prefix) << "the pointer goes to the registry unchanged";
    EXPECT_EQ(Items(list), row.after);
  }
  // The switches still hold the last row's answer, S_OK with "B", which is why this call succeeds.
  // The remembered pointer was that row's prefix, so finding null now proves that the null was
  // passed on.
  XEBListValXEBUnicodeString list;
  EXPECT_EQ(HalvexMorlaDLNameServices::GetDLNames(nullptr, list), S_OK);
  EXPECT_EQ(faults.sublist_prefix, nullptr);
}

// Here the real registry does the selecting. Names come back in order of registration, so DATA2
// follows DOCS when all are listed. A null and an empty prefix both select all names, and "da"
// matches none because case counts, which leaves the list empty and so gives E_FAIL.
TEST_F(DLNameServicesTest, GetDLNamesOverTheRegistryListsNamesWithThePrefix) {
  Register("DATA", "work/data");
  Register("DOCS", "docs");
  Register("DATA2", "work/data2");
  struct Row {
    const char* prefix;  // null: no pointer
    HRESULT expected;
    std::vector<std::string> names;
  } rows[] = {
      {"DA", S_OK, {"DATA", "DATA2"}},
      {nullptr, S_OK, {"DATA", "DOCS", "DATA2"}},
      {"", S_OK, {"DATA", "DOCS", "DATA2"}},
      {"DATA2", S_OK, {"DATA2"}},
      {"da", E_FAIL, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prefix != nullptr ? row.prefix : "(null)");
    XEBListValXEBUnicodeString list;
    // For the null row this string is built but not used: the service is given a null pointer
    // instead.
    XEBUnicodeString prefix(row.prefix);
    EXPECT_EQ(
        HalvexMorlaDLNameServices::GetDLNames(row.prefix != nullptr ? &prefix : nullptr, list),
        row.expected);
    EXPECT_EQ(Items(list), row.names);
  }
}

TEST_F(DLNameServicesTest, GetRealNameIfDLNameFindsANameAfterTheStart) {
  struct Row {
    std::vector<std::string> order;
    const char* text;
    const char* expected;  // the folder of this name, or "keep" for untouched
  } rows[] = {
      {{"DATA", "DOCS"}, "XEBDLN://DATA/plan.txt", "DATA"},
      {{"DATA", "DOCS"}, "DATA/plan.txt", "keep"},  // at position 0: no hit
      {{"DATA", "DATA2"}, "XEBDLN://DATA2/x", "DATA2"},
      {{"DATA2", "DATA"}, "XEBDLN://DATA2/x", "DATA"},
      {{"DATA", "DOCS"}, "XEBDLN://TEMP/x", "keep"},
      {{"DATA", "DOCS"}, "", "keep"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " with " + row.order[0] + " first");
    // The order of registration is what varies, so each row gets its own registry. The three
    // objects are destroyed in reverse: the fixture's registry is back in place before the wrapper
    // and its target go.
    xeb::LocalDLNameRegistry fresh{XEBUnicodeString()};
    dlname_test::FaultyRegistry over(fresh);
    xeb::ScopedService<xeb::DLNameRegistry> use(over);
    for (const std::string& name : row.order) {
      // The folders are not created here, as the registry accepts an absolute path to a folder
      // that does not exist.
      ASSERT_EQ(fresh.SetDLName(XEBUnicodeString(name.c_str()),
                                XEBUnicodeString(Real("f/" + name).c_str())),
                S_OK);
    }
    XEBUnicodeString text(row.text), real("keep");
    HalvexMorlaDLNameServices::GetRealNameIfDLName(text, real);
    const std::string expected =
        std::string(row.expected) == "keep" ? "keep" : Real(std::string("f/") + row.expected);
    EXPECT_EQ(Narrow(real), expected);
    EXPECT_EQ(Narrow(text), row.text);
  }
}

// Both names occur in "x DATA DOCS", so DOCS would normally win as the last match. When DOCS has
// no folder, the one found for DATA must stay in the output rather than be cleared.
TEST_F(DLNameServicesTest, GetRealNameIfDLNameSurvivesAMissingFolderAndAMissingList) {
  Register("DATA", "work/data");
  Register("DOCS", "docs");
  struct Row {
    const char* label;
    const char* no_folder_for;
    HRESULT list_failure;
    bool without_array;
    const char* text;
    std::string expected;
  } rows[] = {
      // The walk goes on past a DLName without a folder.
      {"DATA has no folder", "DATA", S_OK, false, "x DATA DOCS", Real("docs")},
      {"DOCS has no folder", "DOCS", S_OK, false, "x DATA DOCS", Real("work/data")},
      {"failing list", "", E_FAIL, false, "x DATA", "keep"},
      {"no array", "", S_OK, true, "x DATA", "keep"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // An empty name here matches no registered name, so it switches this fault off.
    faults.no_folder_for = row.no_folder_for;
    faults.list_failure = row.list_failure;
    faults.list_without_array = row.without_array;
    XEBUnicodeString text(row.text), real("keep");
    HalvexMorlaDLNameServices::GetRealNameIfDLName(text, real);
    EXPECT_EQ(Narrow(real), row.expected);
  }
}

// The rows build on one another: the first DATA registration gives S_OK, and repeating it gives
// S_FALSE because the earlier row did the work. Reordering them changes the expected results.
TEST_F(DLNameServicesTest, SetDLNameForPathRefusesEmptyInputWithoutAskingTheRegistry) {
  const std::string folder = Real("work/data");
  struct Row {
    const char* name;
    std::string folder;
    HRESULT expected;
    int registry_calls;
  } rows[] = {
      {"", folder, E_FAIL, 0},
      {"DATA", "", E_FAIL, 0},
      {"", "", E_FAIL, 0},
      {"DA TA", folder, E_INVALIDARG, 1},  // the registry's refusal, passed on
      {"DATA", "relative/folder", E_INVALIDARG, 1},
      {"DATA", folder, S_OK, 1},
      {"DATA", folder, S_FALSE, 1},  // registered already: the registry's S_FALSE
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("'") + row.name + "' for '" + row.folder + "'");
    // The count is per row, so it starts again at zero; 0 afterwards means the input was turned
    // away before the registry was asked.
    faults.set_calls = 0;
    XEBUnicodeString in_folder(row.folder.c_str());
    EXPECT_EQ(HalvexMorlaDLNameServices::SetDLNameForPath(XEBUnicodeString(row.name), in_folder),
              row.expected);
    EXPECT_EQ(faults.set_calls, row.registry_calls);
  }
  XEBUnicodeString name("DATA");
  unsigned char exists = 0;
  HalvexMorlaDLNameServices::CheckIfDLNameExists(name, exists);
  EXPECT_EQ(exists, 1);
  unsigned int count = 0;
  XEBUnicodeString** names = nullptr;
  // Two accepted calls for the same name and folder leave one entry, so the count also shows that
  // S_FALSE adds nothing.
  ASSERT_EQ(XEBGetDLNameList(nullptr, nullptr, &count, &names), S_OK);
  EXPECT_EQ(count, 1u) << "the refused rows registered nothing";
  // The array is handed over to the caller. Without this release the fixture's tear-down would
  // report it as still live.
  XEBDeleteStringArray(names);
}

// The folder comes from the XEBReport variable and goes in under a fixed name, which is written
// out on S_OK and on S_FALSE alike. An unset and an empty variable are both E_FAIL, while a
// relative path gets as far as the registry and brings back its E_INVALIDARG.
TEST_F(DLNameServicesTest, SetReportLocationDLNameRegistersTheReportFolder) {
  const std::string reports = Real("reports");
  struct Row {
    const char* label;
    std::map<std::string, std::string> env;
    HRESULT expected;
    const char* out;
  } rows[] = {
      {"set", {{"XEBReport", reports}}, S_OK, "DLNameReportLocation"},
      {"set again: the registry's S_FALSE",
       {{"XEBReport", reports}},
       S_FALSE,
       "DLNameReportLocation"},
      {"unset", {}, E_FAIL, ""},
      {"empty", {{"XEBReport", ""}}, E_FAIL, ""},
      {"refused by the registry", {{"XEBReport", "relative"}}, E_INVALIDARG, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FixedEnvironment env(row.env);
    xeb::ScopedService<xeb::Environment> use(env);
    // Unlike the path translations, a failure here empties the output, so the text held before
    // must be gone in every row.
    XEBUnicodeString out("held text before");
    EXPECT_EQ(HalvexMorlaDLNameServices::SetReportLocationDLName(out), row.expected);
    EXPECT_EQ(Narrow(out), row.out);
  }
  // The refused "relative" row came last, yet the name still resolves to the first folder: a
  // refusal does not disturb an existing registration.
  XEBUnicodeString name("DLNameReportLocation"), folder;
  EXPECT_EQ(HalvexMorlaDLNameServices::GetRealPathfromDLName(name, folder), S_OK);
  EXPECT_EQ(Narrow(folder), reports);
}

// S_OK alone does not mean that a path was found: an unknown name or a ".." step gives S_OK with
// an empty output. An empty input is the one row that leaves the output untouched. An existing
// file is split and joined again, a missing one is translated whole, and both end in the same form
// of native path.
TEST_F(DLNameServicesTest, GetRealPathfromDLNameTranslatesFilesAndFolders) {
  Register("DATA", "work/data");
  Register("DOCS", "docs");
  MakeFile("work/data/plans/plan.txt");
  struct Row {
    const char* path;
    HRESULT expected;
    std::string out;
  } rows[] = {
      {"DATA", S_OK, Real("work/data")},
      {"DATA/plans/plan.txt", S_OK, Real("work/data/plans/plan.txt")},  // the file case
      {"DATA\\plans\\plan.txt", S_OK, Real("work/data/plans/plan.txt")},
      {"DATA/plans/new.txt", S_OK, Real("work/data/plans/new.txt")},  // not there: whole path
      {"DATA/plans", S_OK, Real("work/data/plans")},
      {"NOPE/x", S_OK, ""},  // the registry gives nothing: empty, and still S_OK
      {"DATA/../x", S_OK, ""},
      {"", E_INVALIDARG, "keep"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    XEBUnicodeString path(row.path), out("keep");
    EXPECT_EQ(HalvexMorlaDLNameServices::GetRealPathfromDLName(path, out), row.expected);
    EXPECT_EQ(Narrow(out), row.out);
    EXPECT_EQ(Narrow(path), row.path);
  }
}

// When the address is a regular file, the path is split and both halves are needed: "plan.txt" has
// no folder half and "DATA/" no name half, so both give E_FAIL and leave the output alone.
TEST_F(DLNameServicesTest, GetRealPathfromDLNameFileCaseWithNothingToJoin) {
  Register("DATA", "work/data");
  // A DLName that stands for a file: its scheme address names a regular
  // file, and the path has no folder part to translate.
  MakeFile("single/plan.txt");
  // Registered directly, because Register would first make a folder at this path, where the file
  // already lies.
  ASSERT_EQ(registry.SetDLName("plan.txt", XEBUnicodeString(Real("single/plan.txt").c_str())),
            S_OK);
  struct Row {
    const char* path;
    bool every_path_a_file;
    bool failing_join;
    HRESULT expected;
    std::string out;
  } rows[] = {
      {"plan.txt", false, false, E_FAIL, "keep"},  // no folder part: no real folder
      {"DATA/", true, false, E_FAIL, "keep"},      // no file name
      {"DATA/plan.txt", true, false, S_OK, Real("work/data/plan.txt")},
      {"DATA/plan.txt", true, true, S_OK, "keep"},  // the join hands back nothing
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path) + (row.failing_join ? ", failing join" : ""));
    // Status answers and joins, each real or faked as the row says.
    struct Faked : xeb::FileSystemWrapper {
      using FileSystemWrapper::FileSystemWrapper;
      // Both switches belong to an object made anew for each row, so nothing carries over to the
      // next.
      bool file = false, fail_join = false;
      HRESULT FileStat(const XEBUnicodeString& path, struct stat& record, int flags) override {
        if (!file) return target().FileStat(path, record, flags);
        record = {};
        record.st_mode = S_IFREG | 0644;
        return S_OK;
      }
      HRESULT MakePath(XEBUnicodeString& folder, const XEBUnicodeString& name) override {
        // The folder argument is also the output of a join, and the failing case leaves it as it
        // was. The service does not pass this failure on: the last row expects S_OK with the
        // output still "keep".
        return fail_join ? E_FAIL : target().MakePath(folder, name);
      }
    } faked(xeb::Default<xeb::FileSystem>());
    faked.file = row.every_path_a_file;
    faked.fail_join = row.failing_join;
    xeb::ScopedService<xeb::FileSystem> use(faked);
    XEBUnicodeString path(row.path), out("keep");
    EXPECT_EQ(HalvexMorlaDLNameServices::GetRealPathfromDLName(path, out), row.expected);
    EXPECT_EQ(Narrow(out), row.out);
  }
}

// The path is compared as text with the folder of each name, so a trailing separator is enough to
// miss. DATA and ARCHIVE share a folder and the earlier registration wins. No match still gives
// S_OK, so a caller has to look at the output to tell a hit from a miss.
TEST_F(DLNameServicesTest, GetExistingDLNameforFilePathFindsTheFirstMatchingName) {
  Register("DATA", "work/data");
  Register("DOCS", "docs");
  Register("ARCHIVE", "work/data");  // the same folder as DATA, registered after it
  struct Row {
    std::string path;
    HRESULT expected;
    const char* out;
  } rows[] = {
      {Real("docs"), S_OK, "DOCS"},
      {Real("work/data"), S_OK, "DATA"},
      {Real("docs/sub"), S_OK, "keep"},  // the result of resolving ARCHIVE, the last
      {Real("docs") + dlname_test::kSep, S_OK, "keep"},  // no normalising
      {"", E_INVALIDARG, "keep"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    XEBUnicodeString path(row.path.c_str()), out("keep");
    EXPECT_EQ(HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(path, out), row.expected);
    EXPECT_EQ(Narrow(out), row.out);
  }
}

// Every registry and file-system call a translation makes, in order, as
// the seam sees them.
class CallLog {
 public:
  // Declared before the two wrappers because both keep a reference to it: it must exist when they
  // are built and outlive them.
  std::vector<std::string> calls;

  // Logs the three registry calls overridden here; others, such as SetDLName, pass through without
  // an entry.
  struct Registry : xeb::DLNameRegistryWrapper {
    Registry(xeb::DLNameRegistry& target, std::vector<std::string>& log)
        : DLNameRegistryWrapper(target), calls(log) {}
    std::vector<std::string>& calls;
    HRESULT GetDLNameList(unsigned int& count, XEBUnicodeString**& names) override {
      calls.push_back("list");
      return target().GetDLNameList(count, names);
    }
    HRESULT MakeLogicalPath(const XEBUnicodeString& path, XEBUnicodeString*& logical) override {
      calls.push_back("logical " + Narrow(path));
      return target().MakeLogicalPath(path, logical);
    }
    HRESULT GetRealPath(const XEBUnicodeString& logical, XEBUnicodeString*& real) override {
      calls.push_back("real " + Narrow(logical));
      return target().GetRealPath(logical, real);
    }
  } registry;

  struct Files : xeb::FileSystemWrapper {
    // Wraps the default file system, not the one installed at the moment, so a fake file system
    // set up outside the log would be bypassed.
    explicit Files(std::vector<std::string>& log)
        : FileSystemWrapper(xeb::Default<xeb::FileSystem>()), calls(log) {}
    std::vector<std::string>& calls;
    HRESULT FileStat(const XEBUnicodeString& path, struct stat& record, int flags) override {
      // The flags are part of the entry, so a status query made with a value other than 1 fails
      // the comparison.
      calls.push_back("stat " + Narrow(path) + " " + std::to_string(flags));
      return target().FileStat(path, record, flags);
    }
    HRESULT SplitPath(const XEBUnicodeString& path, XEBUnicodeString& folder,
                      XEBUnicodeString& file) override {
      calls.push_back("split " + Narrow(path));
      return target().SplitPath(path, folder, file);
    }
    HRESULT MakePath(XEBUnicodeString& folder, const XEBUnicodeString& name) override {
      // Logged before the call because the join writes its result into folder; afterwards the
      // entry would show the joined path instead of the input.
      calls.push_back("join " + Narrow(folder) + " " + Narrow(name));
      return target().MakePath(folder, name);
    }
  } files;

  // The log wraps the registry it is given. The test passes the fault wrapper, so a call runs
  // through log, switches and real registry in that order.
  explicit CallLog(xeb::DLNameRegistry& target) : registry(target, calls), files(calls) {}

 private:
  // These stand last so that they install wrappers already built, and are taken out before the
  // wrappers are destroyed.
  xeb::ScopedService<xeb::DLNameRegistry> installed_registry_{registry};
  xeb::ScopedService<xeb::FileSystem> installed_files_{files};
};

// Pins the cost as well as the order. The reverse lookup makes one list call and four calls per
// name, nine entries for two names, because each address is resolved once for its status and again
// for its real path. An added or saved call changes these lists.
TEST_F(DLNameServicesTest, TranslationsMakeTheirCallsInOrder) {
  Register("DATA", "work/data");
  Register("DOCS", "docs");
  MakeFile("work/data/plans/plan.txt");
  struct Row {
    const char* label;
    std::function<HRESULT()> call;
    std::vector<std::string> calls;
  } rows[] = {
      {"reverse lookup of the second name's folder",
       [&] {
         // The output is dropped, as this row is about the calls; docs belongs to the second name,
         // so both names show up in the log.
         XEBUnicodeString path(Real("docs").c_str()), out;
         return HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(path, out);
       },
       {"list",
        // Each name: the status of its scheme address (which resolves it),
        // then its logical and real path.
        "real XEBDLN://DATA", "stat " + Real("work/data") + " 1", "logical DATA",
        "real XEBDLN://DATA", "real XEBDLN://DOCS", "stat " + Real("docs") + " 1", "logical DOCS",
        "real XEBDLN://DOCS"}},
      {"a file's path",
       [&] {
         // The split works on the DLName path, not on the resolved one: "DATA/plans" is translated
         // by itself and "plan.txt" is then joined to the real folder.
         XEBUnicodeString path("DATA/plans/plan.txt"), out;
         return HalvexMorlaDLNameServices::GetRealPathfromDLName(path, out);
       },
       {"real XEBDLN://DATA/plans/plan.txt", "stat " + Real("work/data/plans/plan.txt") + " 1",
        "split DATA/plans/plan.txt", "logical DATA/plans", "real XEBDLN://DATA/plans",
        "join " + Real("work/data/plans") + " plan.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Built per row and after the registrations, so it starts empty and holds just the calls of
    // this row.
    CallLog log(faults);
    EXPECT_EQ(row.call(), S_OK);
    EXPECT_EQ(log.calls, row.calls);
  }
}

// Without names to walk, the list call's own result is returned, even the S_FALSE that comes
// without an array. The path is the folder of DOCS, which a working lookup would find, so "keep"
// shows that no match was reached.
TEST_F(DLNameServicesTest, GetExistingDLNameforFilePathWithoutAList) {
  Register("DOCS", "docs");
  XEBUnicodeString path(Real("docs").c_str());
  struct Row {
    const char* label;
    HRESULT list_failure;
    bool without_array;
    HRESULT list_result;
    bool every_path_a_file;
    HRESULT expected;
  } rows[] = {
      {"failing list", E_OUTOFMEMORY, false, S_OK, false, E_OUTOFMEMORY},
      {"no array, S_FALSE", S_OK, true, S_FALSE, false, S_FALSE},
      // Every DLName takes the file case and has no folder part: the last
      // one's E_FAIL is the result.
      {"last name's failure", S_OK, false, S_OK, true, E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    faults.list_failure = row.list_failure;
    faults.list_without_array = row.without_array;
    faults.list_result = row.list_result;
    EverythingIsAFile files;
    // The cast gives both arms the same reference type, so the fake itself is installed and not a
    // copy of its base.
    xeb::ScopedService<xeb::FileSystem> use(row.every_path_a_file
                                                ? static_cast<xeb::FileSystem&>(files)
                                                : xeb::Default<xeb::FileSystem>());
    XEBUnicodeString out("keep");
    EXPECT_EQ(HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(path, out), row.expected);
    EXPECT_EQ(Narrow(out), "keep");
  }
}

// An empty registry looks the same to a caller as a path without a match: S_OK and an untouched
// output.
TEST_F(DLNameServicesTest, GetExistingDLNameforFilePathOnAnEmptyRegistryGivesTheListResult) {
  XEBUnicodeString path(Real("docs").c_str()), out("keep");
  EXPECT_EQ(HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(path, out), S_OK);
  EXPECT_EQ(Narrow(out), "keep");
}

// The settings component as a fake: a reader that writes the value it is
// given, or nothing, and counts its references.
class FakeSetting : public XEBIFmuFileAccessAdminSettingAtt {
 public:
  // Keeps a pointer to the row's value and a reference to the counter of the components fake, so
  // both must outlive it.
  FakeSetting(const std::int32_t* value, int& destroyed) : value_(value), destroyed_(destroyed) {}
  // The counter is how the test sees that the last reference was released, since the service does
  // not show the object.
  ~FakeSetting() override { ++destroyed_; }
  HRESULT GetDLNameActivationSetting(std::int32_t* value) override {
    // Success without a value: the service has to start from a value of its own, and the rows
    // expect the same answer as for a setting of 0.
    if (value_ == nullptr) return S_OK;  // writes nothing
    *value = *value_;
    return S_OK;
  }

 private:
  const std::int32_t* value_;
  int& destroyed_;
};

class FakeComponents : public xeb::ComponentsWrapper {
 public:
  FakeComponents() : ComponentsWrapper(xeb::Default<xeb::Components>()) {}
  // Result and object are switched separately, so a row can claim success and hand back nothing,
  // or return S_FALSE together with an object.
  HRESULT result = S_OK;
  bool hand_back = true;
  const std::int32_t* value = nullptr;
  int destroyed = 0;
  int made = 0;
  HRESULT InstantiateComponent(const char* name, const XEBIID& iid, void** object) override {
    EXPECT_STREQ(name, "XEBFmuFileAccessAdminSettingCtrl");
    EXPECT_TRUE(iid == IID_XEBIFmuFileAccessAdminSettingAtt);
    // When nothing is handed back, the caller's pointer is not written. Otherwise the new object
    // is cast to the interface before it becomes a void pointer, and the caller takes over its
    // reference.
    if (hand_back) {
      *object = static_cast<XEBIFmuFileAccessAdminSettingAtt*>(new FakeSetting(value, destroyed));
      ++made;
    }
    return result;
  }
};

// The flag is the reverse of the setting: 1 gives 0, and other values, such as 0 and 2, give 1. A
// failure also gives 0, so just the HRESULT tells "switched off" from "could not be read". A
// positive code such as S_FALSE is returned as S_OK, and a success without a component as E_FAIL.
TEST(DLNameSettingTest, ActivationFollowsTheSettingsValue) {
  const std::int32_t one = 1, zero = 0, two = 2;
  struct Row {
    const char* label;
    HRESULT result;
    bool hand_back;
    const std::int32_t* value;
    HRESULT expected;
    unsigned char active;
  } rows[] = {
      {"value 1", S_OK, true, &one, S_OK, 0},
      {"value 0", S_OK, true, &zero, S_OK, 1},
      {"value 2", S_OK, true, &two, S_OK, 1},
      {"a reader that writes nothing", S_OK, true, nullptr, S_OK, 1},
      {"positive result", S_FALSE, true, &one, S_OK, 0},
      {"failure", E_FAIL, false, &one, E_FAIL, 0},
      {"success without a component", S_OK, false, &one, E_FAIL, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FakeComponents components;
    components.result = row.result;
    components.hand_back = row.hand_back;
    components.value = row.value;
    xeb::ScopedService<xeb::Components> use(components);
    // The failing rows expect 0, not 7: the flag is written on failure too.
    unsigned char active = 7;
    EXPECT_EQ(HalvexMorlaDLNameServices::GetDLNameSettingActivationStatus(active), row.expected);
    EXPECT_EQ(active, row.active);
    EXPECT_EQ(components.destroyed, components.made) << "the reference is given up";
  }
}

// Goes through the real reader, with the settings folder set by a variable. A missing file is no
// error: it gives S_OK and active, like a setting of 0. Blanks before the number and a line ending
// after it do not matter.
TEST(DLNameSettingTest, TheRealComponentReadsTheSettingsFolder) {
  hfs_test::ScopedTempDir settings;
  const std::string file = settings.Child(kXEBDLNameActivationFile);
  FixedEnvironment env({{"XEBSettingsDir", settings.path().string()}});
  xeb::ScopedService<xeb::Environment> use(env);
  struct Row {
    const char* content;  // null: no file
    unsigned char active;
  } rows[] = {
      {nullptr, 1}, {"1", 0},  {"1\r\n", 0}, {" 0\n", 1},
      {"2", 1},     {"-1", 1}, {"yes", 1},  // no integer: the reader writes nothing, which reads as
                                            // 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content != nullptr ? row.content : "(no file)");
    // Removes the file of the row before, so that a null row really has none; removing a missing
    // file is no error.
    std::filesystem::remove(file);
    // Binary mode keeps "\r\n" as written on every platform. The temporary stream closes at the
    // end of the statement, so the content is on disk before the service reads it.
    if (row.content != nullptr) std::ofstream(file, std::ios::binary) << row.content;
    unsigned char active = 7;
    EXPECT_EQ(HalvexMorlaDLNameServices::GetDLNameSettingActivationStatus(active), S_OK);
    EXPECT_EQ(active, row.active);
  }
}

#if !defined(_WIN32)
// The reverse lookup's cost beside its status calls: resolving a name
// reuses the texts and the handed strings of the name before, so the walk
// allocates as much for 100 names as for 10 (long folders, on the heap).
TEST(DLNameWalkTest, TheReverseLookupAllocatesNothingPerName) {
  hfs_test::ScopedTempDir scratch;
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()};
  xeb::ScopedService<xeb::DLNameRegistry> installed(registry);
  // A prefix, not a folder: the numbers are appended to it, as in "...heap1000".
  const std::string deep = scratch.Child("a-folder-name-long-enough-for-the-heap");
  auto walk = [](const std::string& folder) {
    // Built before counting starts, so their own allocations stay out of the number. The path
    // matches no name, which makes the lookup visit all of them.
    XEBUnicodeString path(folder.c_str()), out("keep");
    const hfs_test::AllocationCount count;
    const HRESULT hr = HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(path, out);
    // Read before the checks below, which may allocate themselves. They are EXPECT and not ASSERT
    // because the lambda returns a value, and ASSERT needs a void function.
    const int allocations = count.value();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Narrow(out), "keep");
    return allocations;
  };
  int counts[2] = {};
  int registered = 0;
  for (int i = 0; i < 2; ++i) {
    // The counter carries over: the first round registers D1000 to D1009, and the second adds
    // D1010 to D1099 to reach 100.
    for (; registered < (i == 0 ? 10 : 100); ++registered) {
      // Numbers of one width: every path is as long, so no block grows.
      const std::string number = std::to_string(1000 + registered);
      const std::string folder = deep + number;
      std::filesystem::create_directories(folder);
      ASSERT_EQ(registry.SetDLName(XEBUnicodeString(("D" + number).c_str()),
                                   XEBUnicodeString(folder.c_str())),
                S_OK);
    }
    counts[i] = walk(deep + "-none");
  }
  // Equality is the point: a single allocation per name would make the second count 90 higher.
  EXPECT_EQ(counts[1], counts[0]) << "allocations of a walk over 100 names against 10";
}
#endif

}  // namespace
