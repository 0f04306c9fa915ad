// The extension locator and the extension services, as text only: no disk.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "names/ExtensionSpan.h"

namespace {

std::string Bytes(const XEBUnicodeString& s) { return s.ConvertToChar(); }

struct ExtensionCase {
  const char* name;
  int start;
  int length;
  const char* with_version;  // GetFileExtension, flag 1
  const char* alone;         // GetFileExtension, flag 0
  const char* generic;       // GetFileGenericExtension
};

const ExtensionCase kExtensionCases[] = {
    // The documented table.
    {"report.txt", 7, 3, "txt", "txt", "txt"},
    {"model.prt.3", 6, 3, "prt.3", "prt", "prt.*"},
    {"model.prt.12", 6, 3, "prt.12", "prt", "prt.*"},
    {"model.prt.*", 6, 3, "prt.*", "prt", "prt.*"},
    {"model.prt.1*", 6, 3, "prt.1*", "prt", "prt.*"},
    {"model.prt.3.4", 10, 1, "3.4", "3", "3.*"},
    {"archive.tar.gz", 12, 2, "gz", "gz", "gz"},
    {"my.model.txt", 9, 3, "txt", "txt", "txt"},
    {"model.3", 6, 1, "3", "3", "3"},
    {"file.txt.3a", 9, 2, "3a", "3a", "3a"},
    {"lib.1.2", 4, 1, "1.2", "1", "1.*"},
    {"name..3", 5, 0, ".3", "", ".*"},
    {"name.", 5, 0, "", "", ""},
    {".profile", 1, 7, "profile", "profile", "profile"},
    {"notes", -1, 0, "", "", ""},
    {"*", -1, 0, "", "", ""},
    {"C:\\work\\old.plans\\readme", -1, 0, "", "", ""},
    {"C:\\work\\old.plans\\model.3", 24, 1, "3", "3", "3"},
    {"C:\\work\\old.plans\\model.prt.3", 24, 3, "prt.3", "prt", "prt.*"},
    {"", -1, 0, "", "", ""},
    // Neighbouring dots.
    {"a..b", 3, 1, "b", "b", "b"},
    {"..3", 1, 0, ".3", "", ".*"},
    {"a...", 4, 0, "", "", ""},
    {".", 1, 0, "", "", ""},
    // Names of digits and stars only.
    {"12*3", -1, 0, "", "", ""},
    {"1.2.3", 2, 1, "2.3", "2", "2.*"},
    {"1*.2*", 3, 2, "2*", "2*", "2*"},  // no dot in front: the digits are the extension
    {"model.*", 6, 1, "*", "*", "*"},
    {".3", 1, 1, "3", "3", "3"},
    // A separator right after a dot, in either scan.
    {"a./b", -1, 0, "", "", ""},
    {"model.prt.\\", -1, 0, "", "", ""},
    {"old.plans/.3", 11, 1, "3", "3", "3"},
    {"old.plans\\x.3", 12, 1, "3", "3", "3"},
    {"/srv/old.plans/model.prt.12", 21, 3, "prt.12", "prt", "prt.*"},
    {"/srv/old.plans/readme", -1, 0, "", "", ""},
    // Only ASCII digits make a version suffix: an Arabic-Indic three is an
    // extension of its own.
    {"model.prt.\xD9\xA3", 10, 1, "\xD9\xA3", "\xD9\xA3", "\xD9\xA3"},
    // Either side of U+10000: one unit, then a pair of them that stays whole.
    {"a.\xEF\xBF\xBD", 2, 1, "\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    {"a.\xF0\x90\x80\x80", 2, 2, "\xF0\x90\x80\x80", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
};

TEST(ExtensionSpanTest, Table) {
  for (const ExtensionCase& c : kExtensionCases) {
    SCOPED_TRACE(c.name);
    const XEBUnicodeString name(c.name);
    int start = 99, length = 99;  // presets that must not survive
    hfs::FindExtensionSpan(name, start, length);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
    start = 99, length = 99;
    hfs::detail::FindExtensionSpanPortable(name, start, length);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
  }
}

// The locator reads eight characters at a time where it can; the portable
// scan is the reference. Every name over a small alphabet that holds what the
// scans look at, of every length from 0 to 20, in random draws, plus the
// table's rows.
TEST(ExtensionSpanTest, AgreesWithThePortableScan) {
  const char16_t alphabet[] = {u'a', u'.', u'/', u'\\', u'1', u'*', u'\xE9', u'\x8030'};
  std::mt19937 random(7);
  std::vector<std::u16string> names;
  for (const ExtensionCase& c : kExtensionCases)
    names.emplace_back(XEBUnicodeString(c.name).Utf16());
  for (int i = 0; i < 200000; ++i) {
    std::u16string name(random() % 21, u'a');
    for (char16_t& unit : name) unit = alphabet[random() % std::size(alphabet)];
    names.push_back(name);
  }
  // Each name also in a text that held a longer one before, inside the object
  // and on the heap: the units past its end, which the locator may read with
  // a short name's block, are dots, digits and separators.
  const std::u16string leftover = u"9.prt.3/.x.1\\.9.prt.3/.x.1\\.9.prt.3/.x.1";
  XEBUnicodeString held_inline, held_on_heap;
  for (const std::u16string& units : names) {
    const XEBUnicodeString name = XEBUnicodeString::FromUtf16(units);
    held_inline = XEBUnicodeString::FromUtf16(leftover.substr(0, XEBUnicodeString::kInlineUnits));
    held_on_heap = XEBUnicodeString::FromUtf16(leftover);
    held_inline = name;
    held_on_heap = name;
    int expected_start = 98, expected_length = 98;
    hfs::detail::FindExtensionSpanPortable(name, expected_start, expected_length);
    const XEBUnicodeString* const texts[] = {&name, &held_inline, &held_on_heap};
    for (int t = 0; t < 3; ++t) {
      int start = 99, length = 99;
      hfs::FindExtensionSpan(*texts[t], start, length);
      if (start != expected_start || length != expected_length) {
        ADD_FAILURE() << "name " << name.ConvertToChar() << " (text " << t << "): " << start << ", "
                      << length << " against " << expected_start << ", " << expected_length;
        return;
      }
    }
  }
}

TEST(FileExtensionTest, Table) {
  for (const ExtensionCase& c : kExtensionCases) {
    SCOPED_TRACE(c.name);
    XEBUnicodeString path(c.name);
    EXPECT_EQ(Bytes(HalvexFileServices::GetFileExtension(path, 1)), c.with_version);
    EXPECT_EQ(Bytes(HalvexFileServices::GetFileExtension(path, 0)), c.alone);
    EXPECT_EQ(Bytes(HalvexFileServices::GetFileGenericExtension(path)), c.generic);
    EXPECT_EQ(Bytes(path), c.name);
  }
}

TEST(FileExtensionTest, OnlyFlagOneAsksForTheVersionSuffix) {
  struct Case {
    unsigned char flag;
    const char* extension;
  };
  const Case cases[] = {{0, "prt"}, {1, "prt.3"}, {2, "prt"}, {3, "prt"}, {255, "prt"}};
  XEBUnicodeString path("C:\\work\\model.prt.3");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flag));
    EXPECT_EQ(Bytes(HalvexFileServices::GetFileExtension(path, c.flag)), c.extension);
  }
}

TEST(FileNameTest, Table) {
  struct Case {
    const char* path;
    const char* cut;    // extension flag 0
    const char* whole;  // any other flag
  };
  const Case cases[] = {
      {"C:\\work\\report.txt", "report", "report.txt"},
      {"C:\\work\\model.prt.3", "model", "model.prt.3"},
      {"C:\\work\\my.model.txt", "my", "my.model.txt"},
      {"C:\\work\\.profile", "", ".profile"},
      {"C:\\work\\notes", "notes", "notes"},
      {"C:\\work\\old.plans\\notes", "notes", "notes"},
      {"/srv/data/plan.v2.txt", "plan", "plan.v2.txt"},
      {"report.txt", "report", "report.txt"},
      {"name.", "name", "name."},
      {"C:\\work\\", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    XEBUnicodeString path(c.path);
    EXPECT_EQ(Bytes(HalvexFileServices::GetFileName(path, 0)), c.cut);
    for (const int flag : {1, 2, 255}) {
      SCOPED_TRACE(static_cast<int>(flag));
      EXPECT_EQ(Bytes(HalvexFileServices::GetFileName(path, static_cast<unsigned char>(flag))),
                c.whole);
    }
    EXPECT_EQ(Bytes(path), c.path);
  }
}

TEST(FormatCorrespondingTest, Table) {
  struct Case {
    const char* format;
    const char* path;
    unsigned char answer;
  };
  const Case cases[] = {
      // The documented table.
      {"Text (*.txt)", "C:\\work\\REPORT.TXT", 1},
      {"Text (*.TXT)", "a.txt", 1},
      {"Parts (*.prt.*)", "model.prt.3", 1},
      {"Parts (*.prt)", "model.prt.3", 0},
      {"Parts (*.prt.*)", "model.prt", 0},
      {"*.txt", "report.txt", 0},
      {"Text (*.txt)", "notes", 0},
      {"x", "report.txt", 0},
      {"", "report.txt", 0},
      // Every version suffix matches the generic format, and only it.
      {"Parts (*.prt.*)", "model.prt.12", 1},
      {"Parts (*.prt.*)", "C:\\old.plans\\model.prt.*", 1},
      {"Parts (*.prt.*)", "model.prt.1*", 1},
      {"Parts (*.prt)", "model.prt", 1},
      {"Parts (*.prt)", "model.PRT", 1},
      {"Text (*.txt)", "", 0},
      {"Text (*.txt)", "report.txt.bak", 0},
      {"Text (*.txt)", "name.", 0},  // an empty extension never matches
      {"All (*.)", "name.", 0},
      // Lower-casing is Unicode's, not ASCII's only.
      {"Bilder (*.\xC3\x84"
       "BC)",
       "x.\xC3\xA4"
       "bc",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " | " + c.path);
    XEBUnicodeString format(c.format), path(c.path);
    EXPECT_EQ(HalvexFileServices::FormatCorrespondingWithFileExtension(format, path), c.answer);
    // The lower-casing works on copies.
    EXPECT_EQ(Bytes(format), c.format);
    EXPECT_EQ(Bytes(path), c.path);
  }
}

}  // namespace
