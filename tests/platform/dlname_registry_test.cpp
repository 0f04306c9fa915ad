/*
 * Drives a registry that maps names to absolute folders, and the text file such definitions are
 * kept in, and compares results with tables of expected values. Tests either call a registry
 * object directly or install it with ScopedService, so that the free functions, which take no
 * registry argument, reach it. Setting, adding or removing gives S_OK for a change and S_FALSE
 * when there was nothing to change. Names and folders handed out by the registry stay its own,
 * while list arrays, sub-list names and translated paths are deleted by the caller. The later
 * tests run threads, processes and nested walks against the same state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/XEBDLName.h"
#include "platform/XEBDLNameSeam.h"
#include "platform/XEBEnvironmentSeam.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBMemory.h"
#include "support/CountingMemory.h"
#include "support/FixedEnvironment.h"
#include "support/RealFiles.h"
#include "support/ScopedTempDir.h"

namespace {

using hfs_test::Bytes;
using hfs_test::kRoot;
using hfs_test::kSep;

// An absolute native path from parts written with '/'.
std::string Abs(std::string relative) {
  // With kSep as a backslash, "srv/data" becomes "srv\data"; where kSep is '/', the loop changes
  // nothing.
  for (char& c : relative) {
    if (c == '/') c = kSep;
  }
  // Nothing is put between the two parts, so callers pass the path without a leading '/'.
  return kRoot + relative;
}

// Copies every name into a std::string before the array goes. One XEBDeleteStringArray is enough
// here: the names themselves belong to the registry and must not be deleted, unlike those of
// XEBGetDLNameSubList.
std::vector<std::string> Names(xeb::DLNameRegistry& registry) {
  unsigned int count = 0;
  XEBUnicodeString** names = nullptr;
  EXPECT_EQ(registry.GetDLNameList(count, names), S_OK);
  std::vector<std::string> out;
  for (unsigned int i = 0; i < count; ++i) out.push_back(Bytes(*names[i]));
  XEBDeleteStringArray(names);
  return out;
}

// A failed lookup and a null folder both come back as "-", which no absolute folder can equal. The
// folder is not deleted, because the registry still owns it.
std::string FolderOf(xeb::DLNameRegistry& registry, const char* name) {
  XEBUnicodeString* folder = nullptr;
  if (FAILED(registry.GetDLName(XEBUnicodeString(name), folder)) || folder == nullptr) return "-";
  return Bytes(*folder);
}

// Opened as binary so that "\r\n" reaches the comparison byte for byte on each platform. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DLNameRegistryTest, NamesAndFoldersAreCheckedBeforeRegistering) {
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()};
  const std::string folder = Abs("srv/data");
  struct Row {
    const char* name;
    std::string folder;
    HRESULT expected;
  } rows[] = {
    {"DATA", folder, S_OK},
    {"Data_2.old-x", folder, S_OK},
    {"\xC3\xA9t\xC3\xA9", folder, S_OK},  // été
    {"", folder, E_INVALIDARG},
    {"A/B", folder, E_INVALIDARG},
    {"A\\B", folder, E_INVALIDARG},
    {"A:B", folder, E_INVALIDARG},
    {"A B", folder, E_INVALIDARG},
    {"A\tB", folder, E_INVALIDARG},
    {" A", folder, E_INVALIDARG},
    {"A=B", folder, E_INVALIDARG},  // could not be written to the definitions file
    {"#A", folder, E_INVALIDARG},   // would read back as a comment
    {"B", "", E_INVALIDARG},
    {"B", "srv/data", E_INVALIDARG},
    {"B", "./data", E_INVALIDARG},
    {"B", folder + "\n" + "C=/x", E_INVALIDARG},
#if defined(_WIN32)
    {"B", "\\srv\\data", E_INVALIDARG},  // the current drive's: not absolute
    {"B", "C:data", E_INVALIDARG},
    {"B", "\\\\server\\share", S_OK},
    {"C", "d:/data", S_OK},
#else
    {"B", "/", S_OK},
#endif
  };
  // All rows go to one registry. An accepted row therefore needs a name no earlier row got
  // accepted, since setting the same pair twice would give S_FALSE; the refused "B" rows leave the
  // name free for the later one that expects S_OK.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("'") + row.name + "' for '" + row.folder + "'");
    EXPECT_EQ(registry.SetDLName(XEBUnicodeString(row.name), XEBUnicodeString(row.folder.c_str())),
              row.expected);
  }
  // The length 3 is given explicitly. Taken as a plain C string the literal would end at the NUL
  // and become "A", a good name, and the check would test nothing.
  const XEBUnicodeString nul_name = XEBUnicodeString::FromUtf16(std::u16string(u"A\0B", 3));
  EXPECT_EQ(registry.SetDLName(nul_name, XEBUnicodeString(folder.c_str())), E_INVALIDARG);
}

TEST(DLNameRegistryTest, RegisteringAgainChangesTheFolderInPlaceAndKeepsWhatWasHandedOut) {
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()};
  ASSERT_EQ(registry.SetDLName("DATA", XEBUnicodeString(Abs("one").c_str())), S_OK);
  ASSERT_EQ(registry.SetDLName("DOCS", XEBUnicodeString(Abs("docs").c_str())), S_OK);
  // This pointer and the list below are taken before the folder changes, so the checks further
  // down can tell a kept old value from one overwritten in place.
  XEBUnicodeString* before = nullptr;
  ASSERT_EQ(registry.GetDLName("DATA", before), S_OK);
  unsigned int count = 0;
  XEBUnicodeString** list = nullptr;
  ASSERT_EQ(registry.GetDLNameList(count, list), S_OK);

  // The same folder again is a success that changes nothing, hence S_FALSE; the next line names
  // another folder and gets S_OK.
  EXPECT_EQ(registry.SetDLName("DATA", XEBUnicodeString(Abs("one").c_str())), S_FALSE);
  EXPECT_EQ(registry.SetDLName("DATA", XEBUnicodeString(Abs("two").c_str())), S_OK);
  // DATA keeps its first place and is not listed twice, so a changed folder does not count as a
  // new registration.
  EXPECT_EQ(Names(registry), (std::vector<std::string>{"DATA", "DOCS"}));
  EXPECT_EQ(FolderOf(registry, "DATA"), Abs("two"));
  // The folder and the list handed out earlier are still what they were.
  EXPECT_EQ(Bytes(*before), Abs("one"));
  // Must hold before the list is indexed: with fewer than two names the lines below would read
  // past its end.
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(Bytes(*list[0]), "DATA");
  EXPECT_EQ(Bytes(*list[1]), "DOCS");
  XEBDeleteStringArray(list);
  EXPECT_EQ(FolderOf(registry, "NOPE"), "-");
}

TEST(DLNameRegistryTest, TheSubListHoldsCopiesOfTheNamesWithAPrefix) {
  // Declared before the registry, so it is destroyed after it and is still there for whatever the
  // registry's destructor does.
  hfs_test::CountingMemory memory;
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()};
  xeb::ScopedService<xeb::DLNameRegistry> installed(registry);
  // The order matters, as the expected lists below follow registration order. "data" is a fourth
  // name beside "DATA": names differ by case.
  for (const char* name : {"DATA", "DOCS", "DATA2", "data"}) {
    ASSERT_EQ(registry.SetDLName(name, XEBUnicodeString(Abs(name).c_str())), S_OK);
  }
  struct Row {
    const char* prefix;
    std::vector<std::string> names;
  } rows[] = {
      {"DA", {"DATA", "DATA2"}},
      {nullptr, {"DATA", "DOCS", "DATA2", "data"}},
      {"", {"DATA", "DOCS", "DATA2", "data"}},
      {"d", {"data"}},
      {"DATA2X", {}},
      {"AT", {}},  // inside DATA and DATA2, but a prefix only counts at the start
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prefix != nullptr ? row.prefix : "(null)");
    XEBUnicodeString prefix(row.prefix);
    unsigned int count = 99;
    // Both outputs start with junk, 99 and a pointer that is not null. An empty result then passes
    // only if the call itself writes 0 and null.
    XEBUnicodeString** names = reinterpret_cast<XEBUnicodeString**>(&count);
    // The null row passes a null pointer, not a string made from null. A null prefix and an empty
    // one both select all four names.
    EXPECT_EQ(XEBGetDLNameSubList(row.prefix != nullptr ? &prefix : nullptr, &count, &names), S_OK);
    std::vector<std::string> got;
    for (unsigned int i = 0; i < count; ++i) {
      got.push_back(Bytes(*names[i]));
      // These names are copies made for the caller, so each one is deleted before the array that
      // holds the pointers.
      XEBDeleteString(names[i]);
    }
    if (count == 0) {
      EXPECT_EQ(names, nullptr);
    }
    XEBDeleteStringArray(names);
    EXPECT_EQ(got, row.names);
  }
  // Checked while the registry still holds its four names, so it is the copies and arrays handed
  // out above that must all have been given back.
  EXPECT_EQ(memory.live(), 0u);
  EXPECT_EQ(memory.foreign(), 0u);
}

TEST(DLNameRegistryTest, PathsTranslateThroughTheLogicalForm) {
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()};
  xeb::ScopedService<xeb::DLNameRegistry> installed(registry);
  ASSERT_EQ(XEBSetDLName("DATA", XEBUnicodeString(Abs("srv/data").c_str())), S_OK);
  // The root folder brings its own separator at the end, which is what the ROOT/etc row needs in
  // order to catch a doubled one.
  ASSERT_EQ(XEBSetDLName("ROOT", XEBUnicodeString(kRoot.c_str())), S_OK);
  struct Row {
    const char* path;
    HRESULT logical_result;
    const char* logical;
    HRESULT real_result;
    std::string real;
  } rows[] = {
      {"DATA", S_OK, "XEBDLN://DATA", S_OK, Abs("srv/data")},
      {"DATA/plans/plan.txt", S_OK, "XEBDLN://DATA/plans/plan.txt", S_OK,
       Abs("srv/data/plans/plan.txt")},
      {"DATA\\plans\\.\\plan.txt", S_OK, "XEBDLN://DATA/plans/plan.txt", S_OK,
       Abs("srv/data/plans/plan.txt")},
      {"XEBDLN://DATA//plans/", S_OK, "XEBDLN://DATA/plans", S_OK, Abs("srv/data/plans")},
      {"ROOT/etc", S_OK, "XEBDLN://ROOT/etc", S_OK, Abs("etc")},  // no doubled separator
      {"NOPE/x", S_OK, "XEBDLN://NOPE/x", XEB_E_PATH_NOT_FOUND, ""},
      {"DATA/../x", E_INVALIDARG, "", E_INVALIDARG, ""},
      {"DATA/plans/..", E_INVALIDARG, "", E_INVALIDARG, ""},
      {"A B/x", E_INVALIDARG, "", E_INVALIDARG, ""},
      {"/DATA/x", E_INVALIDARG, "", E_INVALIDARG, ""},  // the name comes first
      {"", E_INVALIDARG, "", E_INVALIDARG, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    XEBUnicodeString* logical = nullptr;
    // Making the logical path checks only the form and does not look the name up: NOPE/x succeeds
    // here, and fails with XEB_E_PATH_NOT_FOUND when its real path is asked for below.
    EXPECT_EQ(XEBMakeLogicalPath(row.path, 0, &logical), row.logical_result);
    // A refused path has to leave the pointer null, which compares as the empty string of the row.
    EXPECT_EQ(logical != nullptr ? Bytes(*logical) : "", row.logical);
    XEBDeleteString(logical);
    // The real path of the scheme address, translated directly.
    const std::string path = row.path;
    const std::string address = path.rfind("XEBDLN://", 0) == 0 ? path : "XEBDLN://" + path;
    XEBUnicodeString* real = nullptr;
    EXPECT_EQ(XEBGetRealPath(address.c_str(), &real, 0), row.real_result);
    EXPECT_EQ(real != nullptr ? Bytes(*real) : "", row.real);
    XEBDeleteString(real);
  }
  // Every call that gets this pointer is expected to fail, so there is nothing to delete
  // afterwards.
  XEBUnicodeString* out = nullptr;
  EXPECT_EQ(XEBGetRealPath("DATA/x", &out, 0), E_INVALIDARG) << "no scheme";
  EXPECT_EQ(XEBMakeLogicalPath("DATA", 1, &out), E_INVALIDARG) << "reserved not 0";
  EXPECT_EQ(XEBGetRealPath("XEBDLN://DATA", &out, 1), E_INVALIDARG);
  unsigned int count = 0;
  int reserved = 0;
  XEBUnicodeString** names = nullptr;
  // Each reserved pointer is tried alone, because one check covering both at once would not show
  // which of them is tested.
  EXPECT_EQ(XEBGetDLNameList(&reserved, nullptr, &count, &names), E_INVALIDARG);
  EXPECT_EQ(XEBGetDLNameList(nullptr, &reserved, &count, &names), E_INVALIDARG);
  EXPECT_EQ(names, nullptr);
}

TEST(DLNameRegistryTest, FileStatusOfASchemeAddressReportsOnTheRealFile) {
  hfs_test::ScopedTempDir scratch;
  std::filesystem::create_directories(scratch.path() / "plans");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its status is asked for.
  std::ofstream(scratch.Child("plans/plan.txt")) << "plan";
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()};
  xeb::ScopedService<xeb::DLNameRegistry> installed(registry);
  ASSERT_EQ(XEBSetDLName("DATA", XEBUnicodeString(scratch.path().string().c_str())), S_OK);
  struct Row {
    const char* path;
    HRESULT expected;
    unsigned kind;
  } rows[] = {
      {"XEBDLN://DATA/plans/plan.txt", S_OK, S_IFREG},
      {"XEBDLN://DATA\\plans", S_OK, S_IFDIR},
      {"XEBDLN://DATA", S_OK, S_IFDIR},
      {"XEBDLN://NOPE/plans", XEB_E_PATH_NOT_FOUND, 0},
      {"XEBDLN://DATA/../x", E_INVALIDARG, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    XEBUnicodeString path(row.path);
    struct stat record {};
    EXPECT_EQ(XEBFileStat(&path, &record, 1), row.expected);
    // The failing rows carry kind 0 merely as a filler; the record is looked at after a success
    // alone.
    if (SUCCEEDED(row.expected)) {
      // The mask drops the permission bits, which depend on the machine, and leaves the file type.
      EXPECT_EQ(record.st_mode & S_IFMT, row.kind);
    }
    XEBStat64 record64{};
    EXPECT_EQ(XEBFileStat64(&path, &record64, 1), row.expected);
    if (SUCCEEDED(row.expected)) {
      EXPECT_EQ(record64.st_mode & S_IFMT, row.kind);
    }
  }
  XEBUnicodeString missing("XEBDLN://DATA/plans/none.txt");
  struct stat record {};
  // Here the name resolves but the file does not exist. Any failure will do; the rows above pin
  // the exact codes for a bad name or form.
  EXPECT_LT(XEBFileStat(&missing, &record, 1), 0);
}

TEST(DLNameDefinitionsTest, GoodLinesDefineAndBadLinesAreReportedWithTheirNumber) {
  // The text below is parsed from memory. Its numbered lines mix good and bad ones, so a
  // miscounted line shows as a wrong number in either result.
  const std::string a = Abs("srv/a"), b = Abs("srv/b");
  const std::string text =
      "\xEF\xBB\xBF# team names\r\n"  // 1: a BOM, then a comment
      "A=" +
      a +
      "\r\n"                     // 2
      "\r\n"                     // 3: empty
      "   # indented comment\n"  // 4
      "  B  =  " +
      b +
      "  \n"              // 5: spaces around
      "no equals sign\n"  // 6
      "=" +
      a +
      "\n"                 // 7: no name
      "C=\n"               // 8: no folder
      "D=relative/path\n"  // 9
      "E F=" +
      a +
      "\n"  // 10
      "A=" +
      b +
      "\n"  // 11: second definition
      "G=\xFF\xFE" +
      a +
      "\n"  // 12: not UTF-8
      "H=" +
      a +
      "\xED\xA0\x80\n"  // 13: an encoded surrogate is no UTF-8 either
      "\xC3\xA9t\xC3\xA9=" +
      a;  // 14: été, no line end
  std::vector<XEBDLNameDefinition> definitions;
  std::vector<XEBDLNameProblem> problems;
  XEBParseDLNameDefinitions(text, "team.txt", definitions, problems);
  std::vector<std::string> defined;
  for (const auto& d : definitions) {
    // Joins name, folder and line into one string, such as "A=<folder>@2", so that one comparison
    // checks all three and the order.
    defined.push_back(Bytes(d.name) + "=" + Bytes(d.folder) + "@" + std::to_string(d.line));
  }
  EXPECT_EQ(defined, (std::vector<std::string>{"A=" + a + "@2", "B=" + b + "@5",
                                               "\xC3\xA9t\xC3\xA9=" + a + "@14"}));
  std::vector<int> lines;
  for (const auto& p : problems) {
    lines.push_back(p.line);
    EXPECT_EQ(p.file, "team.txt");
    EXPECT_EQ(p.Text().rfind("team.txt:" + std::to_string(p.line) + ": ", 0), 0u) << p.Text();
  }
  EXPECT_EQ(lines, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13}));
  ASSERT_EQ(problems.size(), 8u);
  EXPECT_NE(problems[5].what.find("line 2"), std::string::npos) << problems[5].what;
}

TEST(DLNameDefinitionsTest, ARegistryLoadsItsFileOnceThenAddsRuntimeNames) {
  hfs_test::ScopedTempDir scratch;
  const std::string file = scratch.Child("defs.txt");
  std::ofstream(file, std::ios::binary)
      << "ZED=" << Abs("z") << "\nbad line\nALPHA=" << Abs("a") << "\n";
  xeb::LocalDLNameRegistry registry{XEBUnicodeString(file.c_str())};
  // The file must have been read by the end of this call. Were it read later, the overwrite below
  // would replace ZED and ALPHA with OTHER.
  ASSERT_EQ(registry.SetDLName("MID", XEBUnicodeString(Abs("m").c_str())), S_OK);
  // Read once: a change to the file afterwards is not seen by this process.
  std::ofstream(file, std::ios::binary) << "OTHER=" << Abs("o") << "\n";
  // File names come first, in file order and not sorted, then those set at run time.
  EXPECT_EQ(Names(registry), (std::vector<std::string>{"ZED", "ALPHA", "MID"}));
  const std::vector<XEBDLNameProblem> problems = registry.Problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Text(), file + ":2: no '=' between a name and a folder");

  // A file that is not there counts as one without definitions, and is not reported as a problem.
  xeb::LocalDLNameRegistry missing{XEBUnicodeString(scratch.Child("none.txt").c_str())};
  EXPECT_TRUE(Names(missing).empty());
  EXPECT_TRUE(missing.Problems().empty());
}

using hfs_test::FixedEnvironment;

TEST(DLNameDefinitionsTest, TheFileIsInTheSettingsFolderUnlessTheVariableNamesOne) {
  struct Row {
    std::map<std::string, std::string> env;
    std::string file;
  } rows[] = {
      {{{"XEBSettingsDir", Abs("cfg")}}, Abs("cfg/DLNameDefinitions.txt")},
      {{{"XEBSettingsDir", Abs("cfg")}, {"XEBDLNameDefinitions", Abs("team/names.txt")}},
       Abs("team/names.txt")},
      {{{"XEBSettingsDir", Abs("cfg")}, {"XEBDLNameDefinitions", ""}},
       Abs("cfg/DLNameDefinitions.txt")},
  };
  // The second row sets both variables: the one naming a file wins over the settings folder.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    FixedEnvironment env(row.env);
    xeb::ScopedService<xeb::Environment> installed(env);
    XEBUnicodeString file;
    ASSERT_EQ(XEBGetDLNameDefinitionsFile(file, false), S_OK);
    EXPECT_EQ(Bytes(file), row.file);
  }
}

TEST(DLNameDefinitionsTest, EditsRewriteTheNamesLineAndKeepEverythingElse) {
  hfs_test::ScopedTempDir scratch;
  const std::string file = scratch.Child("defs.txt");
  const XEBUnicodeString path(file.c_str());
  const std::string a = Abs("a"), b = Abs("b"), c = Abs("c");
  std::ofstream(file, std::ios::binary)
      << "\xEF\xBB\xBF# kept\r\nA=" << a << "\r\nbroken\r\nB=" << b << "\r\n";
  struct Row {
    const char* label;
    bool add;
    const char* name;
    std::string folder;
    HRESULT expected;
    std::string after;
  } rows[] = {
      {"change A in place", true, "A", c, S_OK,
       "\xEF\xBB\xBF# kept\r\nA=" + c + "\r\nbroken\r\nB=" + b + "\r\n"},
      {"the same again", true, "A", c, S_FALSE,
       "\xEF\xBB\xBF# kept\r\nA=" + c + "\r\nbroken\r\nB=" + b + "\r\n"},
      {"add N at the end, CRLF as the file has", true, "N", a, S_OK,
       "\xEF\xBB\xBF# kept\r\nA=" + c + "\r\nbroken\r\nB=" + b + "\r\nN=" + a + "\r\n"},
      {"remove B", false, "B", "", S_OK,
       "\xEF\xBB\xBF# kept\r\nA=" + c + "\r\nbroken\r\nN=" + a + "\r\n"},
      {"remove B again", false, "B", "", S_FALSE,
       "\xEF\xBB\xBF# kept\r\nA=" + c + "\r\nbroken\r\nN=" + a + "\r\n"},
      {"a bad name", true, "X Y", a, E_INVALIDARG,
       "\xEF\xBB\xBF# kept\r\nA=" + c + "\r\nbroken\r\nN=" + a + "\r\n"},
      {"a relative folder", true, "X", "rel", E_INVALIDARG,
       "\xEF\xBB\xBF# kept\r\nA=" + c + "\r\nbroken\r\nN=" + a + "\r\n"},
  };
  // The rows are a script. Each starts from the file the row before left behind, so they cannot be
  // reordered or run alone: "remove B again" gives S_FALSE only because B has just gone.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const HRESULT hr =
        row.add ? XEBAddDLNameDefinition(path, row.name, XEBUnicodeString(row.folder.c_str()))
                : XEBRemoveDLNameDefinition(path, row.name);
    EXPECT_EQ(hr, row.expected);
    // Compared after refused edits too, which must leave the bytes as they were, including the
    // mark at the start and the line "broken".
    EXPECT_EQ(ReadAll(file), row.after);
  }
  // Looks for leftovers of the edits above, successful and refused alike.
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos)
        << "every new file was renamed over the old: " << entry.path();
  }

  // A second definition made by hand goes when the name is defined again:
  // the first line takes the new folder, and it alone.
  std::ofstream(file, std::ios::binary) << "A=" << a << "\nB=" << b << "\nA=" << b << "\n";
  // The file goes in as A, B, A and comes out with A first, holding folder c, and then B.
  EXPECT_EQ(XEBAddDLNameDefinition(path, "A", XEBUnicodeString(c.c_str())), S_OK);
  EXPECT_EQ(ReadAll(file), "A=" + c + "\nB=" + b + "\n");

  // A file whose one line has no line end, and one that is not there yet,
  // get the platform's line ends.
#if defined(_WIN32)
  const std::string line_end = "\r\n";
#else
  const std::string line_end = "\n";
#endif
  const std::string open_end = scratch.Child("open.txt");
  std::ofstream(open_end, std::ios::binary) << "A=" << a;
  EXPECT_EQ(XEBAddDLNameDefinition(XEBUnicodeString(open_end.c_str()), "B", b.c_str()), S_OK);
  // The open last line must be ended before B is added, or both definitions would run together as
  // one line.
  EXPECT_EQ(ReadAll(open_end), "A=" + a + line_end + "B=" + b + line_end);
  const std::string fresh = scratch.Child("fresh.txt");
  EXPECT_EQ(XEBAddDLNameDefinition(XEBUnicodeString(fresh.c_str()), "A", a.c_str()), S_OK);
  EXPECT_EQ(ReadAll(fresh), "A=" + a + line_end);
  // Removing from a file that does not exist has nothing to do, which is S_FALSE and not a
  // failure.
  EXPECT_EQ(XEBRemoveDLNameDefinition(XEBUnicodeString(scratch.Child("none.txt").c_str()), "A"),
            S_FALSE);
}

// Each editor adds its own names to the one file; none may be lost.
void AddNames(const std::string& file, int editor, int count) {
  // Names carry the editor's number, as in E3_24, so no two editors touch the same one. The
  // results are not looked at here; an add that failed or was overwritten shows as a missing name
  // in ExpectAllNames.
  for (int i = 0; i < count; ++i) {
    const std::string name = "E" + std::to_string(editor) + "_" + std::to_string(i);
    XEBAddDLNameDefinition(XEBUnicodeString(file.c_str()), XEBUnicodeString(name.c_str()),
                           XEBUnicodeString(Abs(name).c_str()));
  }
}

void ExpectAllNames(const std::string& file, int editors, int count) {
  std::vector<XEBDLNameDefinition> definitions;
  std::vector<XEBDLNameProblem> problems;
  ASSERT_EQ(XEBReadDLNameDefinitions(XEBUnicodeString(file.c_str()), definitions, problems), S_OK);
  EXPECT_TRUE(problems.empty());
  // Counting is enough: a second definition of a name is a problem, not a definition, so 4 editors
  // with 25 names each must give 100 different names.
  EXPECT_EQ(definitions.size(), static_cast<std::size_t>(editors * count));
}

TEST(DLNameDefinitionsTest, EditorsOnThreadsAtOnceLoseNoChange) {
  hfs_test::ScopedTempDir scratch;
  const std::string file = scratch.Child("defs.txt");
  std::vector<std::thread> editors;
  for (int editor = 0; editor < 4; ++editor) editors.emplace_back(AddNames, file, editor, 25);
  // All editors must be done before the file is read, and a std::thread destroyed while still
  // joinable ends the program.
  for (std::thread& editor : editors) editor.join();
  ExpectAllNames(file, 4, 25);
}

#if !defined(_WIN32)
TEST(DLNameDefinitionsTest, EditorsInTwoProcessesAtOnceLoseNoChange) {
  hfs_test::ScopedTempDir scratch;
  const std::string file = scratch.Child("defs.txt");
  std::vector<pid_t> children;
  for (int editor = 0; editor < 2; ++editor) {
    // Separate processes share no mutex in memory, so this covers what the threads above cannot:
    // the edits have to be kept apart across processes.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      AddNames(file, editor, 60);
      // Leaves without running destructors. A normal return would let the child's ScopedTempDir
      // clean up the folder that the parent and the other child still use, and would carry on with
      // the test run.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code means something only if the child ended by itself, so WIFEXITED is asked
    // first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ExpectAllNames(file, 2, 60);
}
#endif

// Eight threads resolve and list while two register new names and move old
// ones: every answer must be whole, and what was handed out stays valid.
// The real path of NAME/x as registry gives it, or "-".
std::string RealOf(xeb::DLNameRegistry& registry, const std::string& name) {
  // Asks the given registry directly and not the installed one, which lets the walk test compare
  // two registries. The path is made for the caller and is deleted after copying.
  XEBUnicodeString* real = nullptr;
  const XEBUnicodeString address(("XEBDLN://" + name + "/x").c_str());
  if (FAILED(registry.GetRealPath(address, real)) || real == nullptr) return "-";
  const std::string text = Bytes(*real);
  XEBDeleteString(real);
  return text;
}

// A walk's registry answers the names of its list as the list saw them;
// another registry, a name it did not list, and every call once the walk is
// over see the registry as it stands.
TEST(DLNameWalkTest, AWalkAnswersAsItsListSawTheRegistryAndForNoOther) {
  hfs_test::ScopedTempDir scratch;
  hfs_test::CountingMemory memory;
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()}, other{XEBUnicodeString()};
  xeb::ScopedService<xeb::DLNameRegistry> installed(registry);
  const int kNames = 4;
  // Only the folders the list sees are there.
  auto folder = [&](const char* where, int i) {
    return scratch.path().string() + kSep + where + kSep + std::to_string(i);
  };
  for (int i = 0; i < kNames; ++i) {
    // Only the "old" folders exist on disk. A status that succeeds therefore proves the listed
    // folder was asked about, since "new", "other" and "final" are never created.
    std::filesystem::create_directories(folder("old", i));
    const XEBUnicodeString name(("D" + std::to_string(i)).c_str());
    ASSERT_EQ(registry.SetDLName(name, XEBUnicodeString(folder("old", i).c_str())), S_OK);
    ASSERT_EQ(other.SetDLName(name, XEBUnicodeString(folder("other", i).c_str())), S_OK);
  }
  auto move_to = [&](const char* where) {
    for (int i = 0; i < kNames; ++i) {
      const XEBUnicodeString name(("D" + std::to_string(i)).c_str());
      ASSERT_EQ(registry.SetDLName(name, XEBUnicodeString(folder(where, i).c_str())), S_OK);
    }
  };
  auto real = [&](const char* where, int i) { return folder(where, i) + kSep + "x"; };
  {
    // Has to exist before the list is taken: it is the list call on the next line, made during the
    // walk, that fixes the answers.
    const XEBDLNameWalk walk;
    EXPECT_EQ(Names(registry).size(), static_cast<std::size_t>(kNames));
    move_to("new");
    ASSERT_EQ(registry.SetDLName("LATE", XEBUnicodeString(Abs("late").c_str())), S_OK);
    for (int i = 0; i < kNames; ++i) {
      const std::string name = "D" + std::to_string(i);
      SCOPED_TRACE(name);
      EXPECT_EQ(RealOf(registry, name), real("old", i));
      // The other registry has the same names with other folders, so an answer kept by name alone
      // would come out wrong here, or in the repeated question below.
      EXPECT_EQ(RealOf(other, name), real("other", i)) << "another registry";
      EXPECT_EQ(RealOf(registry, name), real("old", i)) << "asked again";
      // The status of the name alone, and of a path in it, asks about the
      // listed folder.
      for (const std::string& path : {"XEBDLN://" + name, "XEBDLN://" + name + "/."}) {
        XEBUnicodeString address(path.c_str());
        struct stat record {};
        EXPECT_EQ(XEBFileStat(&address, &record, 1), S_OK) << path;
        EXPECT_EQ(record.st_mode & S_IFMT, static_cast<unsigned>(S_IFDIR)) << path;
      }
    }
    EXPECT_EQ(RealOf(registry, "LATE"), Abs("late") + kSep + "x") << "registered after the list";
    {
      // Its own list is taken after the move and after LATE was added, so it has 4 + 1 names and
      // D0 resolves to "new". When it ends, the outer walk's answers apply again.
      const XEBDLNameWalk inner;  // the innermost keeps
      EXPECT_EQ(Names(registry).size(), static_cast<std::size_t>(kNames + 1));
      EXPECT_EQ(RealOf(registry, "D0"), real("new", 0));
    }
    EXPECT_EQ(RealOf(registry, "D3"), real("old", 3)) << "the outer walk again";
  }
  move_to("final");
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "D" + std::to_string(i);
    EXPECT_EQ(RealOf(registry, name), real("final", i)) << "after the walk";
    XEBUnicodeString address(("XEBDLN://" + name).c_str());
    struct stat record {};
    // The "final" folders do not exist, so a success here would mean that the old answer had
    // outlived the walk.
    EXPECT_LT(XEBFileStat(&address, &record, 1), 0) << "after the walk: " << name;
  }
}

TEST(DLNameRegistryTest, ResolvingWhileOthersRegisterIsSafe) {
  hfs_test::CountingMemory memory;
  xeb::LocalDLNameRegistry registry{XEBUnicodeString()};
  xeb::ScopedService<xeb::DLNameRegistry> installed(registry);
  for (int i = 0; i < 20; ++i) {
    const std::string name = "BASE" + std::to_string(i);
    ASSERT_EQ(XEBSetDLName(name.c_str(), XEBUnicodeString(Abs("base/" + name).c_str())), S_OK);
  }
  // Taken before any writer starts and kept until all are done, to show that later registrations
  // do not disturb it.
  unsigned int early_count = 0;
  XEBUnicodeString** early = nullptr;
  ASSERT_EQ(XEBGetDLNameList(nullptr, nullptr, &early_count, &early), S_OK);

  // The threads only count what went wrong; a single check after the joins reports it.
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int writer = 0; writer < 2; ++writer) {
    threads.emplace_back([writer, &bad] {
      for (int i = 0; i < 300; ++i) {
        const std::string name = "W" + std::to_string(writer) + "_" + std::to_string(i);
        // Each writer's names are its own and used once, so anything but S_OK is an error.
        if (XEBSetDLName(name.c_str(), XEBUnicodeString(Abs("new/" + name).c_str())) != S_OK) ++bad;
        // Move one of the first names to another folder.
        const std::string moved = "BASE" + std::to_string(i % 20);
        // The result is not counted, because both writers make the same moves: at i = 25 each
        // sends BASE5 to moved25/BASE5, and the later one may get S_FALSE.
        XEBSetDLName(moved.c_str(),
                     XEBUnicodeString(Abs("moved" + std::to_string(i) + "/" + moved).c_str()));
      }
    });
  }
  for (int reader = 0; reader < 8; ++reader) {
    threads.emplace_back([reader, &bad] {
      for (int i = 0; i < 300; ++i) {
        // The offset spreads the readers over the names: reader 3 at i = 18 asks for BASE1.
        const std::string name = "BASE" + std::to_string((i + reader) % 20);
        XEBUnicodeString* real = nullptr;
        const XEBUnicodeString address = XEBUnicodeString("XEBDLN://") + name.c_str() + "/f.txt";
        if (XEBGetRealPath(address, &real, 0) != S_OK || real == nullptr) {
          ++bad;
          continue;
        }
        const std::string text = Bytes(*real);
        // base/NAME or movedN/NAME, then the file: never a mixture.
        const std::string tail = std::string(1, kSep) + name + kSep + "f.txt";
        // The length is compared first, since the unsigned subtraction would wrap on a text
        // shorter than the tail. The part before the tail is left open, as the folder may have
        // moved at any moment.
        if (text.size() < tail.size() ||
            text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
          ++bad;
        XEBDeleteString(real);
        unsigned int count = 0;
        XEBUnicodeString** names = nullptr;
        // Names are added but never removed here, so no list may be shorter than the first 20.
        if (XEBGetDLNameList(nullptr, nullptr, &count, &names) != S_OK || count < 20) ++bad;
        for (unsigned int k = 0; k < count; ++k) {
          XEBUnicodeString* folder = nullptr;
          // The listed names are used as they are while the writers go on, so both they and the
          // folders returned must stay readable.
          if (XEBGetDLName(names[k], &folder) != S_OK || folder == nullptr ||
              folder->GetLengthInChar() == 0) {
            ++bad;
          }
        }
        XEBDeleteStringArray(names);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(bad.load(), 0);
  ASSERT_EQ(early_count, 20u);
  for (unsigned int i = 0; i < early_count; ++i) {
    EXPECT_EQ(Bytes(*early[i]), "BASE" + std::to_string(i));
  }
  XEBDeleteStringArray(early);
  unsigned int count = 0;
  XEBUnicodeString** names = nullptr;
  ASSERT_EQ(XEBGetDLNameList(nullptr, nullptr, &count, &names), S_OK);
  // 20 first names and 2 times 300 new ones; the moves add none.
  EXPECT_EQ(count, 620u);
  XEBDeleteStringArray(names);
  EXPECT_EQ(memory.live(), 0u);
  EXPECT_EQ(memory.foreign(), 0u);
}

}  // namespace
