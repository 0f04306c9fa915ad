// The validation services of brief names and full-path lengths.
#include <gtest/gtest.h>

#include <string>

#include "HalvexFileServices.h"

namespace {

std::string Bytes(const XEBUnicodeString& s) { return s.ConvertToChar(); }

// The 13 forbidden characters, written out here independently of the
// library's table.
const std::string kForbidden = "\\/:*?\"|<>,!;@";

TEST(CheckSpecialCharTest, Accepted) {
  const char* const names[] = {
      "",
      "part1",
      "part 1",
      "part.1",
      " ",
      "#$%&'()+-=[]^_`{}~",
      ("Stra\xC3\x9F"
       "e"),
      "\xC5\x9C",      // U+015C: its low byte is that of the backslash
      "\xEF\xBC\xBC",  // U+FF3C, the fullwidth backslash
      "\xEF\xBC\x9A",  // U+FF1A, the fullwidth colon
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(HalvexFileServices::XEBCheckSpecialChar(XEBUnicodeString(name)), S_OK);
  }
}

TEST(CheckSpecialCharTest, EachForbiddenCharacterAnywhere) {
  for (const char c : kForbidden) {
    for (const std::string& name : {std::string(1, c), std::string(1, c) + "ab",
                                    "a" + std::string(1, c) + "b", "ab" + std::string(1, c)}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(HalvexFileServices::XEBCheckSpecialChar(XEBUnicodeString(name.c_str())), E_FAIL);
    }
  }
}

TEST(RemoveSpecialCharTest, Table) {
  struct Case {
    std::string brief;
    const char* cleaned;
    HRESULT result;
  };
  const Case cases[] = {
      {"part1", "part1", S_FALSE},
      {"part 1", "part 1", S_FALSE},  // an inner space stays
      {"part.1", "part.1", S_FALSE},
      {"pa:rt*1", "part1", S_OK},
      {"a<b>c", "abc", S_OK},
      {kForbidden, "", S_OK},
      {"a" + kForbidden + "b", "ab", S_OK},
      {"::a::b::", "ab", S_OK},
      {" part1 ", "part1", S_OK},  // only the outer spaces go, and that is a change
      {"   ", "", S_OK},
      {" : a", "a", S_OK},  // the spaces that a removal leaves outside go too
      {"a : b", "a  b", S_OK},
      {"Stra\xC3\x9F"
       "e",
       "Stra\xC3\x9F"
       "e",
       S_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brief);
    const XEBUnicodeString brief(c.brief.c_str());
    XEBUnicodeString cleaned("old");
    EXPECT_EQ(HalvexFileServices::XEBRemoveSpecialChar(brief, cleaned), c.result);
    EXPECT_EQ(Bytes(cleaned), c.cleaned);
    EXPECT_EQ(HalvexFileServices::XEBCheckSpecialChar(cleaned), S_OK);
    EXPECT_EQ(Bytes(brief), c.brief);
  }
}

TEST(RemoveSpecialCharTest, EmptyNameLeavesTheCleanedNameAlone) {
  XEBUnicodeString cleaned("as the caller left it");
  EXPECT_EQ(HalvexFileServices::XEBRemoveSpecialChar(XEBUnicodeString(), cleaned), S_OK);
  EXPECT_EQ(Bytes(cleaned), "as the caller left it");
}

TEST(RemoveSpecialCharTest, CleanedNameMayBeTheBriefName) {
  struct Case {
    const char* brief;
    const char* cleaned;
    HRESULT result;
  };
  const Case cases[] = {
      {" part1 ", "part1", S_OK}, {"pa:rt1", "part1", S_OK}, {"part1", "part1", S_FALSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brief);
    XEBUnicodeString name(c.brief);
    EXPECT_EQ(HalvexFileServices::XEBRemoveSpecialChar(name, name), c.result);
    EXPECT_EQ(Bytes(name), c.cleaned);
  }
}

// The full path is measured as folder + "\" + name + "." + extension, each of
// the two added only when missing; 259 characters is the longest allowed.
TEST(CheckFilePathLengthTest, Table) {
  const std::string folder255 = std::string(254, 'f') + "\\";
  const std::string folder256 = std::string(255, 'f') + "\\";
  const std::string ext60(60, 'e'), ext255(255, 'e');
  struct Case {
    std::string folder;
    int name_size;
    const char* extension;
    HRESULT result;
    int shortened_size;  // -1: the shortened name is left as it was
  };
  const Case cases[] = {
    {"C:\\work", 247, "txt", S_OK, -1},
    {"C:\\work", 248, "txt", S_FALSE, 247},
    {"C:\\work", 400, "txt", S_FALSE, 247},
    {"C:\\work\\", 247, "txt", S_OK, -1},  // a backslash of its own counts the same
    {"C:\\work\\", 248, ".txt", S_FALSE, 247},
    {"C:\\work", 247, ".txt", S_OK, -1},
    {"C:/work/", 246, "txt", S_OK, -1},  // a slash at the end still gets a backslash
    {"C:/work/", 247, "txt", S_FALSE, 246},
#if defined(_WIN32)
    {"", 257, "", S_OK, -1},  // "\" + name + "."
    {"", 258, "", S_FALSE, 257},
#else
    // Linux holds 255 bytes of NAME.EXT: the name keeps 254 beside ".".
    {"", 254, "", S_OK, -1},
    {"", 257, "", S_FALSE, 254},
    {"", 200, ext60.c_str(), S_FALSE, 194},   // the units would allow 197
    {"/srv", 0, ext255.c_str(), E_FAIL, -1},  // ".eee..." alone is 256
#endif
    {folder255, 0, ".txt", S_OK, -1},
    {folder255, 1, ".txt", S_FALSE, 0},
    {folder255, 30, ".txt", S_FALSE, 0},
    {folder256, 0, ".txt", E_FAIL, -1},
    {folder256, 5, ".txt", E_FAIL, -1},
    {std::string(300, 'f'), 5, "txt", E_FAIL, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.folder.size()) + " + " + std::to_string(c.name_size) + " + " +
                 c.extension);
    const std::string name_text(static_cast<std::size_t>(c.name_size), 'n');
    XEBUnicodeString folder(c.folder.c_str()), name(name_text.c_str()), extension(c.extension);
    XEBUnicodeString shortened("untouched");
    EXPECT_EQ(HalvexFileServices::CheckFilePathLength(folder, name, extension, shortened),
              c.result);
    if (c.shortened_size < 0) {
      EXPECT_EQ(Bytes(shortened), "untouched");
    } else {
      EXPECT_EQ(Bytes(shortened), name_text.substr(0, static_cast<std::size_t>(c.shortened_size)));
    }
    EXPECT_EQ(Bytes(folder), c.folder);
    EXPECT_EQ(Bytes(name), name_text);
    EXPECT_EQ(Bytes(extension), c.extension);
  }
}

TEST(CheckFilePathLengthTest, ShortenedNameFitsExactly) {
  // After shortening, folder part + name + extension part is 259 characters.
  // An empty folder leaves room for more than Linux's 255 bytes of a name.
#if defined(_WIN32)
  for (const char* folder_text : {"C:\\work", "C:\\work\\", "/srv/data", ""}) {
#else
  for (const char* folder_text : {"C:\\work", "C:\\work\\", "/srv/data"}) {
#endif
    for (const char* extension_text : {"txt", ".txt", "", "prt.3"}) {
      SCOPED_TRACE(std::string(folder_text) + " | " + extension_text);
      XEBUnicodeString folder(folder_text), extension(extension_text);
      XEBUnicodeString name(std::string(300, 'n').c_str()), shortened;
      ASSERT_EQ(HalvexFileServices::CheckFilePathLength(folder, name, extension, shortened),
                S_FALSE);
      const std::string f = folder_text, e = extension_text;
      const std::size_t full = f.size() + (f.empty() || f.back() != '\\' ? 1 : 0) +
                               Bytes(shortened).size() + e.size() +
                               (e.empty() || e.front() != '.' ? 1 : 0);
      EXPECT_EQ(full, 259u);
    }
  }
}

#if defined(_WIN32)
TEST(CheckFilePathLengthTest, CountsUtf16Units) {
  // U+1F600 is two units: 123 of them and the folder and extension parts of
  // 8 + 4 make 258, one more unit would make 260.
  std::string name_text;
  for (int i = 0; i < 123; ++i) name_text += "\xF0\x9F\x98\x80";
  XEBUnicodeString folder("C:\\work"), extension("txt"), shortened("untouched");
  XEBUnicodeString name(name_text.c_str());
  EXPECT_EQ(HalvexFileServices::CheckFilePathLength(folder, name, extension, shortened), S_OK);
  name = (name_text + "ab").c_str();
  EXPECT_EQ(HalvexFileServices::CheckFilePathLength(folder, name, extension, shortened), S_FALSE);
  EXPECT_EQ(Bytes(shortened), name_text + "a");
}
#endif

TEST(CheckFilePathLengthTest, NeverCutsASurrogatePairInHalf) {
  // "/srvx" + "\" and ".txt" leave room for 249 units of the name. U+1F600
  // is a pair of units: 249 would end in its first half, so 248 are kept.
  // A name of one-unit characters keeps all 249, and a pair that ends right
  // at the limit is kept whole.
  const std::string emoji = "\xF0\x9F\x98\x80";
  std::string all_pairs, one_unit_first;
  for (int i = 0; i < 300; ++i) all_pairs += emoji;
  one_unit_first = "a" + all_pairs;
  struct Case {
    const char* label;
    std::string name;
    int kept_units;
  };
  const Case cases[] = {
#if defined(_WIN32)
    {"pairs only: the pair across the limit goes", all_pairs, 248},
    {"a pair ends at the limit: kept", one_unit_first, 249},
#else
    // Linux: 251 bytes beside ".txt", 4 a pair; the units' limit binds
    // only the one-unit name.
    {"pairs only: 62 pairs of 4 bytes", all_pairs, 124},
    {"a and 62 pairs", one_unit_first, 125},
#endif
    {"one-unit characters", std::string(300, 'n'), 249},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    XEBUnicodeString folder("/srvx"), extension("txt"), shortened;
    XEBUnicodeString name(c.name.c_str());
    ASSERT_EQ(HalvexFileServices::CheckFilePathLength(folder, name, extension, shortened), S_FALSE);
    EXPECT_EQ(shortened.Utf16(), name.Utf16().substr(0, static_cast<std::size_t>(c.kept_units)));
    const char16_t last = shortened.Utf16().back();
    EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF) << "ends in the first half of a pair";
  }
}

#if !defined(_WIN32)
// Linux holds NAME.EXT to 255 bytes of UTF-8, whatever room the 259 units
// leave: a name that the service lets through can be created.
TEST(CheckFilePathLengthTest, KeepsAFileNameWithinLinuxsBytes) {
  std::string accented, pairs, mixed = "a";
  for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";  // é: one unit, two bytes
  for (int i = 0; i < 100; ++i) pairs += "\xF0\x9F\x98\x80";
  for (int i = 0; i < 100; ++i) mixed += "\xE2\x82\xAC";  // €: three bytes
  const struct {
    const char* label;
    std::string name;
    std::size_t kept_bytes;
  } cases[] = {
      {"300 ASCII", std::string(300, 'b'), 251},  // the units would allow 253
      {"200 x two bytes", accented, 250},         // 125 whole characters
      {"100 pairs", pairs, 248},                  // 62 whole pairs
      {"a and 100 x three bytes", mixed, 250},    // 1 + 83 x 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    XEBUnicodeString folder("."), name(c.name.c_str()), extension("prt"), shortened;
    ASSERT_EQ(HalvexFileServices::CheckFilePathLength(folder, name, extension, shortened), S_FALSE);
    EXPECT_EQ(Bytes(shortened), c.name.substr(0, c.kept_bytes));
    XEBUnicodeString again = shortened;
    EXPECT_EQ(HalvexFileServices::CheckFilePathLength(folder, again, extension, shortened), S_OK);
  }
  XEBUnicodeString folder("."), name(std::string(251, 'b').c_str()), extension(".prt"), untouched;
  EXPECT_EQ(HalvexFileServices::CheckFilePathLength(folder, name, extension, untouched), S_OK);
}
#endif

TEST(ValidateFormatTest, Table) {
  struct Case {
    const char* brief;
    const char* extension;
    HRESULT result;
    const char* brief_after;
    const char* key;  // "keep": left as the caller filled it
  };
  const Case cases[] = {
      {"part1", ".prt", S_OK, "part1.prt", "keep"},
      {"part1.prt", ".prt", S_OK, "part1.prt", "keep"},
      {"part1.prt.old", ".prt", S_OK, "part1.prt.old", "keep"},
      {".prt", ".prt", E_INVALIDARG, ".prt", "InvalidBriefName"},
      {"", ".prt", E_INVALIDARG, "", "InvalidBriefName"},
      {"", "", E_INVALIDARG, "", "InvalidBriefName"},
      {"a/b", ".prt", E_INVALIDARG, "a/b.prt", "InvalidBriefName_SpecialChar"},
      {"part1", "", E_INVALIDARG, "part1", "keep"},
      {"part1", "x:y", E_INVALIDARG, "part1x:y", "InvalidBriefName_SpecialChar"},
      // The extension goes on as given, no dot added, and is found anywhere.
      {"part1", "prt", S_OK, "part1prt", "keep"},
      {"prtx", "prt", S_OK, "prtx", "keep"},
      {"PART1.PRT", ".prt", S_OK, "PART1.PRT.prt", "keep"},  // found exactly, case counts
      {"a:b.prt", ".prt", E_INVALIDARG, "a:b.prt", "InvalidBriefName_SpecialChar"},
      {"part 1", ".prt", S_OK, "part 1.prt", "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.brief) + " | " + c.extension);
    XEBUnicodeString brief(c.brief), extension(c.extension), key("keep");
    EXPECT_EQ(HalvexFileServices::ValidateFormat(brief, extension, key), c.result);
    EXPECT_EQ(Bytes(brief), c.brief_after);
    EXPECT_EQ(Bytes(key), c.key);
    EXPECT_EQ(Bytes(extension), c.extension);
  }
}

}  // namespace
