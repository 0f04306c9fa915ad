// The helpers every halvexfs command shares: display widths, TSV and JSON
// output, quoting, times, natural order and versioned names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Listing.h"
#include "Tool.h"
#include "platform/XEBClockSeam.h"

namespace halvexfs {
namespace {

TEST(DisplayWidthTest, CountsTerminalColumnsNotBytes) {
  const struct {
    const char* text;
    std::size_t width;
  } cases[] = {
      {"part", 4},
      {"tab\there\x7F~", 8},            // ASCII controls take no column
      {"\xC3\xA9t\xC3\xA9", 3},         // été, precomposed
      {"e\xCC\x81t\xC3\xA9", 3},        // é as e and a combining acute
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4},  // 日本, wide
      {"\xEF\xBC\xA1", 2},              // fullwidth A
      {"\xF0\x9F\x98\x80", 2},          // an emoji of the wide set
      {"\xE2\x80\x8B", 0},              // zero width space (a format character)
      {"a\xFF"
       "b",
       3},                  // a byte that is not UTF-8 takes one column
      {"\xE6\x97", 2},      // a cut sequence: each byte alone
      {"\xED\xB2\x80", 3},  // a lone surrogate's bytes are not UTF-8
      {"\xC0\xAF", 2},      // nor is an overlong form
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DisplayWidth(c.text), c.width);
  }
}

TEST(TsvFieldTest, EscapesWhatWouldBreakARecord) {
  EXPECT_EQ(TsvField("a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e");
  EXPECT_EQ(TsvField("plain name.prt"), "plain name.prt");
  EXPECT_EQ(TsvField(""), "");
}

TEST(QuoteTest, QuotesAsCoreutilsDoes) {
  EXPECT_EQ(Quote("/etc/passwd"), "'/etc/passwd'");
  EXPECT_EQ(Quote(""), "''");
  EXPECT_EQ(Quote("it's"), "'it'\\''s'");
  EXPECT_EQ(Quote("a\nb\x1b"), "'a\\nb\\x1b'");
  EXPECT_EQ(Quote("del\x7f"), "'del\\x7f'");  // DEL is a control character too
}

TEST(JsonKeyTest, HeadersBecomePlainKeys) {
  EXPECT_EQ(JsonKey("size KiB"), "size_kib");
  EXPECT_EQ(JsonKey("read-only"), "read_only");
  EXPECT_EQ(JsonKey("may create files in it"), "may_create_files_in_it");
  EXPECT_EQ(JsonKey(" path "), "path");
}

TEST(EditDistanceTest, CountsEditsAndSwaps) {
  EXPECT_EQ(EditDistance("lss", "ls"), 1u);
  EXPECT_EQ(EditDistance("sl", "ls"), 1u);
  EXPECT_EQ(EditDistance("mkdir", "mkdirs"), 1u);
  EXPECT_EQ(EditDistance("stat", "stat"), 0u);
  EXPECT_EQ(EditDistance("", "tmp"), 3u);
  EXPECT_EQ(EditDistance("access", "ls"), 5u);
}

// A clock whose local time stands a given number of seconds from UTC.
struct OffsetClock : xeb::Clock {
  std::int64_t offset = 0;
  bool ToLocalTime(std::int64_t seconds, std::tm& local) override {
    const std::time_t shifted = static_cast<std::time_t>(seconds + offset);
#if defined(_WIN32)
    return gmtime_s(&local, &shifted) == 0;
#else
    return gmtime_r(&shifted, &local) != nullptr;
#endif
  }
};

TEST(IsoTimeTest, LocalTimeWithItsOffset) {
  OffsetClock clock;
  xeb::ScopedService<xeb::Clock> installed(clock);
  const std::int64_t instant = 1709647629;  // 2024-03-05T14:07:09Z
  const struct {
    std::int64_t offset;
    const char* text;
  } cases[] = {
      {0, "2024-03-05T14:07:09+00:00"},
      {3600, "2024-03-05T15:07:09+01:00"},
      {-(5 * 3600 + 30 * 60), "2024-03-05T08:37:09-05:30"},
      {-15 * 3600, "2024-03-04T23:07:09-15:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    clock.offset = c.offset;
    EXPECT_EQ(IsoTime(instant), c.text);
  }
  clock.offset = 0;
  EXPECT_EQ(IsoTime(0).substr(0, 19), "1970-01-01T00:00:00");
#if !defined(_WIN32)  // the runtime's gmtime_s takes no time before 1970
  EXPECT_EQ(IsoTime(-86400).substr(0, 10), "1969-12-31");
#endif
}

TEST(ProgressTest, ALineOnlyAfterASecond) {
  using std::chrono::milliseconds;
  EXPECT_EQ(Progress::Line("listing '/x'", 10, milliseconds(999)), "");
  EXPECT_EQ(Progress::Line("listing '/x'", 1200, milliseconds(2500)),
            "halvexfs: listing '/x': 1200 so far, 2 s");
  EXPECT_EQ(Progress::Line("removing '/t'", 0, milliseconds(1000)), "halvexfs: removing '/t': 1 s");
}

TEST(AppendNarrowTest, GivesTheFileNameBytesBack) {
  std::string out = "x";
  AppendNarrow(out, XEBUnicodeString("\xE6\x97\xA5 plan.txt"));
  EXPECT_EQ(out, "x\xE6\x97\xA5 plan.txt");
  out.clear();
  // A surrogate pair is one character of four bytes.
  AppendNarrow(out, XEBUnicodeString::FromUtf16(u"a\U0001F600"));
  EXPECT_EQ(out, "a\xF0\x9F\x98\x80");
#if !defined(_WIN32)
  // A byte that is not UTF-8 comes back as that byte, not as U+FFFD.
  out.clear();
  AppendNarrow(out, XEBUnicodeString("bad\xFF.prt"));
  EXPECT_EQ(out, "bad\xFF.prt");
#endif
  out.clear();
  AppendNarrow(out, XEBUnicodeString());
  EXPECT_EQ(out, "");
}

// Prints table in a style and hands back what it wrote.
std::string Printed(const Table& table, bool tsv, bool json) {
  Tool tool;
  tool.tsv = tsv;
  tool.json = json;
  Out().Flush();
  table.Print(tool);
  std::string text = Out().buffer();
  Out().buffer().clear();
  return text;
}

Table Sample() {
  Table table({"name", "size KiB", "read-only"});
  table.Row({"\xE6\x97\xA5\xE6\x9C\xAC.prt", Cell::Number(12), Cell::Truth(true)});
  table.Row({"e\xCC\x81t\xC3\xA9\tx", Cell::None(), Cell::Truth(false)});
  return table;
}

TEST(TableTest, AlignedColumnsArePaddedByDisplayWidth) {
  const std::string text = Printed(Sample(), false, false);
  // Each row's second column starts in the same terminal column.
  std::vector<std::size_t> starts;
  std::size_t begin = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       begin = end + 1, end = text.find('\n', begin)) {
    const std::string line = text.substr(begin, end - begin);
    const std::size_t gap = line.find("  ");
    ASSERT_NE(gap, std::string::npos) << line;
    std::size_t column = gap;
    while (line[column] == ' ') ++column;
    starts.push_back(DisplayWidth(line.substr(0, column)));
  }
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0], starts[1]);
  EXPECT_EQ(starts[0], starts[2]);
}

TEST(TableTest, TsvRowsStayOneLineEach) {
  EXPECT_EQ(Printed(Sample(), true, false),
            "name\tsize KiB\tread-only\n"
            "\xE6\x97\xA5\xE6\x9C\xAC.prt\t12\tyes\n"
            "e\xCC\x81t\xC3\xA9\\tx\t-\tno\n");
}

TEST(TableTest, JsonIsAnArrayOfTypedObjects) {
  Table table = Sample();
  table.Row({"bad\xFF", Cell::Number(-1), Cell::Truth(false)});  // not UTF-8
  const auto parsed = nlohmann::json::parse(Printed(table, false, true));
  ASSERT_TRUE(parsed.is_array());
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[0]["name"], "\xE6\x97\xA5\xE6\x9C\xAC.prt");
  EXPECT_EQ(parsed[0]["size_kib"], 12);
  EXPECT_EQ(parsed[0]["read_only"], true);
  EXPECT_TRUE(parsed[1]["size_kib"].is_null());
  EXPECT_EQ(parsed[1]["name"], "e\xCC\x81t\xC3\xA9\tx");
  EXPECT_EQ(parsed[2]["name"], "bad\xEF\xBF\xBD");
  EXPECT_EQ(nlohmann::json::parse(Printed(Table({"a"}), false, true)), nlohmann::json::array());
}

TEST(NaturalCompareTest, DigitsCompareByValue) {
  const std::vector<std::u16string> ordered = {
      u"part",    u"part01",  u"part1",   u"part2", u"part10",
      u"part10a", u"part10b", u"part100", u"parts", u"q",
  };
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    for (std::size_t j = 0; j < ordered.size(); ++j) {
      SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
      const int order = NaturalCompare(ordered[i], ordered[j]);
      EXPECT_EQ(order < 0, i < j);
      EXPECT_EQ(order == 0, i == j);
    }
  }
}

TEST(VersionTest, SplitsTheVersionSuffixAsTheExtensionAnalysisSeesIt) {
  const struct {
    const char* name;
    const char16_t* base;
    const char16_t* version;
  } cases[] = {
      {"bracket.prt.3", u"bracket.prt", u"3"},
      {"bracket.prt", u"bracket.prt", u""},
      {"bracket.prt.007", u"bracket.prt", u"7"},
      {"bracket.prt.0", u"bracket.prt", u""},
      {"model.3", u"model.3", u""},          // no further dot: 3 is the extension
      {"model.prt.*", u"model.prt.*", u""},  // a star is no number
      {"a.b.prt.12", u"a.b.prt", u"12"},
      {"notes", u"notes", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VersionedName split = SplitVersion(XEBUnicodeString(c.name));
    EXPECT_EQ(split.base, c.base);
    EXPECT_EQ(split.version, c.version);
  }
  EXPECT_LT(CompareVersions(u"9", u"10"), 0);
  EXPECT_EQ(CompareVersions(u"", u"0"), 0);
  EXPECT_GT(CompareVersions(u"100", u"99"), 0);
}

TEST(VersionTest, RanksCountDownFromTheLatestVersionAndShareTies) {
  std::vector<XEBUnicodeString> names;
  for (const char* n : {"bracket.prt.2", "plate.prt", "bracket.prt", "bracket.prt.10",
                        "bracket.prt.9", "plate.drw.4", "notes", "plate.prt.03", "plate.prt.3"}) {
    names.emplace_back(n);
  }
  const std::vector<std::uint32_t> ranks = VersionRanks(
      names.size(), [&](std::size_t i) -> const XEBUnicodeString& { return names[i]; });
  // bracket.prt: 10, 9, 2, 0; plate.prt: 03 and 3 tie above 0; the others stand alone.
  EXPECT_EQ(ranks, (std::vector<std::uint32_t>{2, 1, 3, 0, 1, 0, 0, 0, 0}));
}

// Names made of the pieces the version split turns on: dots, digits, stars,
// both separators, and text of several bytes (é, 日, a byte that is no UTF-8).
std::vector<std::string> RandomNames(std::size_t count, std::uint32_t seed) {
  static const char* const kPieces[] = {
      "a", "b", ".", ".", "0", "1", "9", "*", "/", "\\", "\xC3\xA9", "\xE6\x97\xA5", "\xFF"};
  std::mt19937 random(seed);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    for (std::size_t n = 1 + random() % 8; n > 0; --n)
      name += kPieces[random() % std::size(kPieces)];
    names.push_back(name);
  }
  return names;
}

// The split of a name's bytes cuts where the split of its text does.
TEST(VersionTest, SplitsTheBytesOfANameWhereItsTextIsSplit) {
  std::vector<std::string> names = {"bracket.prt.3", "bracket.prt",     "model.3", "model.prt.*",
                                    "a.b.prt.12",    ".prt.3",          "name..3", "x.prt\\5.3",
                                    "x.prt/5.3",     "\xC3\xA9.prt.07", "lib.1.2", "part."};
  for (const std::string& n : RandomNames(20000, 25)) names.push_back(n);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::size_t units = VersionedBaseSize(XEBUnicodeString(name.c_str()));
    const std::size_t bytes = VersionedBaseSize(std::string_view(name));
    ASSERT_LE(bytes, name.size());
    EXPECT_EQ(XEBUnicodeString(name.substr(0, bytes).c_str()).GetLengthInChar(),
              static_cast<int>(units));
  }
}

// A part's hash that puts every part in one of 30, spread over the hash's
// low, middle and high bits: the names must tell the parts apart, and the
// sort bring each part's names together by every bit.
std::uint32_t FewHashes(std::string_view base) {
  const auto n = static_cast<std::uint32_t>(base.size());
  return (n % 3) << 22 | (n % 2) << 11 | (n % 5);
}

// FolderNames marks as latest exactly what VersionRanks ranks 0, on folders
// where every part has several versions (leading zeros and ties among them),
// with parts of their own beside them; whether the hashes keep the parts
// apart or make them meet.
TEST(VersionTest, MarksTheNamesThatVersionRanksRanksFirst) {
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int i = 0; i < 6000; ++i) {
    const auto part = random() % 900;
    switch (random() % 4) {
      case 0:
        names.push_back("part" + std::to_string(part) + ".prt");
        break;
      case 1:
        names.push_back("part" + std::to_string(part) + ".prt." + std::string(random() % 3, '0') +
                        std::to_string(random() % 12));
        break;
      case 2:
        names.push_back("doc" + std::to_string(i) + ".pdf");
        break;
      default:
        names.push_back("part" + std::to_string(part) + ".prt.99999999999999999999" +
                        std::to_string(random() % 3));
        break;
    }
  }
  for (const std::string& n : RandomNames(3000, 3)) names.push_back(n);
  std::vector<XEBUnicodeString> texts;
  for (const std::string& n : names) texts.emplace_back(n.c_str());
  const std::vector<std::uint32_t> ranks = VersionRanks(
      texts.size(), [&](std::size_t i) -> const XEBUnicodeString& { return texts[i]; });
  for (auto* hash : {static_cast<std::uint32_t (*)(std::string_view)>(nullptr), &FewHashes}) {
    SCOPED_TRACE(hash == nullptr ? "std::hash" : "few hashes");
    FolderNames folder(hash);
    for (int round = 0; round < 2; ++round) {  // filled again after Clear
      folder.Clear();
      for (const std::string& n : names) ASSERT_TRUE(folder.Add(n));
      ASSERT_EQ(folder.size(), names.size());
      std::vector<std::uint8_t> latest;
      folder.MarkLatest(latest);
      ASSERT_EQ(latest.size(), names.size());
      for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(folder[i], names[i]);
        ASSERT_EQ(latest[i] == 1, ranks[i] == 0) << names[i];
      }
    }
  }
}

}  // namespace
}  // namespace halvexfs
