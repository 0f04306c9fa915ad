// Time rendering, identifiers and message catalogues of the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/XEBMsgCatalog.h"
#include "platform/XEBPlatformSeam.h"
#include "platform/XEBTime.h"
#include "platform/XEBUuid.h"
#include "support/MarchClock.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"

namespace {

using hfs_test::ScopedEnv;

// The text is copied into a std::string while the temporaries of the expression still live, so the
// caller gets a value it can compare freely.
std::string Render(std::int64_t seconds, const char* format) {
  return XEBTime(seconds).ConvertToString(XEBUnicodeString(format), 0).ConvertToChar();
}

// ---------------------------------------------------------------------------
// Time

TEST(TimeTest, RendersTheCreationDateFormat) {
  // With a zone of zero offset the local time equals UTC, so the expected texts follow from the
  // seconds alone: 1709647620 is 50820 seconds into 5 March 2024, which is 14:07.
  const ScopedEnv tz("TZ", "UTC0");
  const struct {
    std::int64_t seconds;
    const char* expected;
  } cases[] = {
    {1709647620, "03/05/24 14:07"},  // 2024-03-05 14:07:00
    {1709647679, "03/05/24 14:07"},  // seconds are dropped, not rounded
    {0, "01/01/70 00:00"},           // the epoch
#if !defined(_WIN32)
    {-1, "12/31/69 23:59"},  // before it (the Windows runtime has no calendar there)
#endif
    {4107542400, "03/01/00 00:00"},  // 2100-03-01: past 2038, and 2100 is no leap year
    {951782400, "02/29/00 00:00"},   // 2000 is one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(Render(c.seconds, "%m/%d/%y %H:%M"), c.expected);
  }
}

TEST(TimeTest, RendersInTheLocalTimeZone) {
  // POSIX zone rules, so no time-zone database is needed.
  const struct {
    // The POSIX offset is what must be added to local time to reach UTC, so its sign looks
    // reversed: CET-1 is an hour ahead and turns 14:07 into 15:07, and XYZ-5:30 gives 19:37.
    const char* tz;
    const char* expected;
  } cases[] = {{"UTC0", "03/05/24 14:07"},
               {"CET-1", "03/05/24 15:07"},
               {"EST5", "03/05/24 09:07"},
               {"XYZ-5:30", "03/05/24 19:37"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    // Set anew for each row, so a zone remembered from the first conversion would fail the later
    // rows.
    const ScopedEnv tz("TZ", c.tz);
    EXPECT_EQ(Render(1709647620, "%m/%d/%y %H:%M"), c.expected);
  }
}

TEST(TimeTest, KeepsTheFormatTextAndGrowsForLongResults) {
  const ScopedEnv tz("TZ", "UTC0");
  EXPECT_EQ(Render(1709647620, "cr\xC3\xA9\xC3\xA9 le %d/%m \xE2\x80\x94 %%"),
            "cr\xC3\xA9\xC3\xA9 le 05/03 \xE2\x80\x94 %");
  std::string format;
  std::string expected;
  // The 1200 characters of format grow to 2000 bytes of result, so neither a small fixed buffer
  // nor one sized from the format is enough.
  for (int i = 0; i < 400; ++i) {
    format += "%Y-";
    expected += "2024-";
  }
  EXPECT_EQ(Render(1709647620, format.c_str()), expected);
  // An empty result is valid. strftime returns 0 both for this and for a buffer that is too small,
  // so a loop that grows and retries on 0 has to tell the two apart.
  EXPECT_EQ(Render(1709647620, ""), "");
}

TEST(TimeTest, TakesTheCalendarFromTheCurrentClock) {
  hfs_test::MarchClock clock;
  // Declared after the clock, so it is destroyed first and the replacement ends while the clock
  // still exists.
  const xeb::ScopedService<xeb::Clock> guard(clock);
  // The system calendar would put second 42 in January 1970, so a March date shows that the
  // replaced clock was used.
  EXPECT_EQ(Render(42, "%m/%d/%y %H:%M"), "03/05/24 14:07");
  EXPECT_EQ(clock.asked, 42);
  clock.ok = false;  // a time the calendar cannot hold
  // A failed conversion gives an empty text, not a partly filled date.
  EXPECT_EQ(Render(42, "%m/%d/%y %H:%M"), "");
}

TEST(TimeTest, ConvertsFromManyThreadsAtOnce) {
  // Set before the threads start and kept until they are joined, because changing the environment
  // while other threads read it is a race.
  const ScopedEnv tz("TZ", "UTC0");
  std::vector<std::thread> threads;
  // One slot per thread: distinct elements of a vector of int can be written at the same time
  // without a lock. The threads only count mismatches, and the main thread asserts.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The loop variable is captured by value because it changes while the threads run.
    threads.emplace_back([t, &wrong] {
      // Each thread renders its own day of March 2024, at its own hour.
      const std::int64_t seconds = 1709251200 + t * 86400 + t * 3600;
      char expected[32];
      // Thread 3, for example, adds three days and three hours to 1 March and expects "03/04/24
      // 03:00". As no two threads share a text, a calendar result leaking from one to another
      // shows up as a mismatch.
      std::snprintf(expected, sizeof expected, "03/%02d/24 %02d:00", 1 + t, t);
      for (int i = 0; i < 2000; ++i) {
        if (Render(seconds, "%m/%d/%y %H:%M") != expected) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  // All threads must finish before the counters are read and before the vector and the zone
  // setting go out of scope.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

// ---------------------------------------------------------------------------
// Identifiers

std::string Text(const XEBUuid& id) {
  // Zeroed, so a conversion that fails without writing yields an empty text. The check below is an
  // EXPECT because a fatal assertion cannot be used in a function that returns a value.
  char buffer[64] = {};
  EXPECT_EQ(id.UUID_to_chaine(buffer, sizeof buffer), S_OK);
  return buffer;
}

bool IsVersion4Text(const std::string& text) {
  // The length comes first, so that the fixed positions read below are in range.
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  // Position 14 opens the third group and holds the version. Position 19 opens the fourth, whose
  // top two bits must be 10, leaving 8, 9, a or b. strchr would also match a terminator, but the
  // loop has already refused one.
  return text[14] == '4' && std::strchr("89ab", text[19]) != nullptr;
}

TEST(UuidTest, MakesDistinctVersion4Identifiers) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const XEBUuid id;
    EXPECT_FALSE(id.IsNil());
    const std::string text = Text(id);
    EXPECT_TRUE(IsVersion4Text(text)) << text;
    seen.insert(text);
  }
  // The set drops duplicates, so the full size means that no two identifiers were equal.
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(UuidTest, TextNeverGoesPastTheGivenSize) {
  const XEBUuid id;
  // 36 is the edge case: it holds the characters but not the terminator, so 37 is the smallest
  // size accepted.
  for (const unsigned int size : {0u, 1u, 36u}) {
    SCOPED_TRACE(size);
    std::vector<char> buffer(64, 'x');
    EXPECT_EQ(id.UUID_to_chaine(buffer.data(), size), E_INVALIDARG);
    // A refused call must leave the buffer untouched, without even a terminator or a shortened
    // text.
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'x'), 64);
  }
  std::vector<char> buffer(64, 'x');
  // Fatal on failure, since the buffer would then hold no terminator and could not be read as a
  // string below.
  ASSERT_EQ(id.UUID_to_chaine(buffer.data(), 37), S_OK);
  EXPECT_EQ(buffer[36], '\0');
  EXPECT_EQ(std::count(buffer.begin() + 37, buffer.end(), 'x'), 64 - 37);
  EXPECT_TRUE(IsVersion4Text(buffer.data()));
  EXPECT_EQ(id.UUID_to_chaine(nullptr, 64), E_INVALIDARG);
}

struct FixedBytes : xeb::Identifiers {
  bool ok = true;
  std::uint8_t fill = 0;
  bool RandomBytes(std::uint8_t (&bytes)[16]) override {
    // The bytes are filled even when failure is about to be reported, so the caller has leftovers
    // it must ignore.
    std::fill(std::begin(bytes), std::end(bytes), fill);
    return ok;
  }
};

TEST(UuidTest, VersionAndVariantBitsAreForcedAndAFailedSourceGivesNil) {
  FixedBytes source;
  const xeb::ScopedService<xeb::Identifiers> guard(source);
  source.fill = 0xFF;
  // The identifier draws its bytes on construction, so the source is set up beforehand. Forcing
  // the version turns 0xFF into 0x4F, and forcing the variant turns it into 0xBF, hence the groups
  // 4fff and bfff.
  EXPECT_EQ(Text(XEBUuid()), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  source.fill = 0x00;
  const XEBUuid zeros;
  EXPECT_FALSE(zeros.IsNil());  // random zeros still carry version and variant
  EXPECT_EQ(Text(zeros), "00000000-0000-4000-8000-000000000000");
  source.ok = false;
  source.fill = 0x5A;  // whatever a failing source left behind is not used
  const XEBUuid failed;
  EXPECT_TRUE(failed.IsNil());
  EXPECT_EQ(Text(failed), "00000000-0000-0000-0000-000000000000");
}

// ---------------------------------------------------------------------------
// Message catalogues

constexpr const char* kShippedInvalidRights = "You do not have the rights to overwrite this file.";

// The default text is not empty unless a test asks for that, so a fallback can be told from an
// entry whose text is empty.
std::string Message(const char* catalog, const char* key, const char* default_text = "default",
                    XEBUnicodeString* parameters = nullptr, int count = 0) {
  return XEBMsgCatalog::BuildMessage(catalog, key, parameters, count,
                                     XEBUnicodeString(default_text), nullptr)
      .ConvertToChar();
}

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.valid()); }
  // Removal is checked here so that a folder that cannot be deleted, for instance because a
  // catalogue is still open, fails the test.
  void TearDown() override { EXPECT_TRUE(dir_.Remove()); }

  void WriteCatalog(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content is written before
    // any lookup. Binary mode keeps the line endings exactly as given, and a second call with the
    // same name replaces the file.
    std::ofstream(dir_.Child(name + ".msg"), std::ios::binary) << content;
  }

  // No override unless a test sets one.
  ScopedEnv no_override_{"XEBMsgCatalogPath", nullptr};
  hfs_test::ScopedTempDir dir_;
};

TEST_F(CatalogTest, FindsTheShippedTextAndFallsBackToTheDefault) {
  // With an empty default, the expected text can only have come from the catalogue.
  EXPECT_EQ(Message("XEBCopyAsNew", "InvalidRights", ""), kShippedInvalidRights);
  const struct {
    const char* catalog;
    const char* key;
  } missing[] = {
      {"XEBCopyAsNew", "NoSuchKey"},
      {"NoSuchCatalog", "InvalidRights"},
      {"XEBCopyAsNew", ""},
      {"", "InvalidRights"},
      {"../msgcatalog/XEBCopyAsNew", "InvalidRights"},  // a name, never a path
      {"msgcatalog/XEBCopyAsNew", "InvalidRights"},
      {"xebcopyasnew", "InvalidRights"},  // exact, also where file names ignore case
      {"XEBCopyAsNew", "invalidrights"},
  };
  for (const auto& c : missing) {
    SCOPED_TRACE(std::string(c.catalog) + " / " + c.key);
    EXPECT_EQ(Message(c.catalog, c.key), "default");
  }
}

TEST_F(CatalogTest, TheOverrideFolderComesFirst) {
  WriteCatalog("XEBCopyAsNew", "InvalidRights = Overridden text\n");
  const ScopedEnv over("XEBMsgCatalogPath", dir_.path().string().c_str());
  EXPECT_EQ(Message("XEBCopyAsNew", "InvalidRights"), "Overridden text");
  // A key or catalogue the override folder lacks still comes from the shipped one.
  WriteCatalog("XEBCopyAsNew", "Other = x\n");
  // The same file was read a moment ago with other content, so text kept from the first lookup
  // would fail here.
  EXPECT_EQ(Message("XEBCopyAsNew", "InvalidRights"), kShippedInvalidRights);
  // A folder that does not exist behaves like one lacking the catalogue: the lookup goes on to the
  // shipped text.
  const ScopedEnv elsewhere("XEBMsgCatalogPath", dir_.Child("missing").c_str());
  EXPECT_EQ(Message("XEBCopyAsNew", "InvalidRights"), kShippedInvalidRights);
}

TEST_F(CatalogTest, ReadsTheFileFormat) {
  WriteCatalog("Format",
               "\xEF\xBB\xBF"
               "First = at the start, after the mark\n"
               "# Commented = no\n"
               "   # Indented = no\n"
               "\n"
               "NoEquals\n"
               "  Spaced\t=\t  blanks around go  \n"
               "Crlf = windows line\r\n"
               "Equals = a = b\n"
               "Empty =\n"
               "Twice = first\n"
               "Twice = second\n"
               "Utf8 = d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC\n"
               "= no key\n"
               "Last = no newline at the end");
  const ScopedEnv over("XEBMsgCatalogPath", dir_.path().string().c_str());
  // A key with nothing after the equals sign is found and gives "", while an absent key gives
  // "default". Only the first equals sign separates, so "Equals = a = b" yields "a = b", and the
  // first of two equal keys wins.
  const struct {
    const char* key;
    const char* expected;
  } cases[] = {
      {"First", "at the start, after the mark"},
      {"# Commented", "default"},
      {"Commented", "default"},
      {"Indented", "default"},
      {"NoEquals", "default"},
      {"Spaced", "blanks around go"},
      {"Crlf", "windows line"},
      {"Equals", "a = b"},
      {"Empty", ""},
      {"Twice", "first"},
      {"Utf8", "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC"},
      {"Last", "no newline at the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Message("Format", c.key), c.expected);
  }
}

// A catalogue of one text, whatever is asked.
struct OneText : xeb::Catalog {
  std::string text;
  // Always reports success, so the default text never takes part and the results depend on the
  // replacement alone.
  bool Lookup(const char*, const char*, std::string& out) override {
    out = text;
    return true;
  }
};

TEST(BuildMessageTest, ReplacesTheParameters) {
  OneText catalog;
  const xeb::ScopedService<xeb::Catalog> guard(catalog);
  // Numbering starts at 1. The third text looks like a placeholder itself, which reveals a second
  // pass over text already inserted.
  XEBUnicodeString parameters[] = {"one", "t\xC3\xA9o", "/P1"};
  const struct {
    const char* text;
    // The array holds three texts in every row and this count decides how many may be used: with
    // 2, "/P3" stays although a third exists. Reading only one digit of "/P10" would give "one0".
    int count;
    const char* expected;
  } cases[] = {
      {"/P1 and /P2", 2, "one and t\xC3\xA9o"},
      {"/P2/P1/P2", 2, "t\xC3\xA9oonet\xC3\xA9o"},
      {"/P3 stays", 2, "/P3 stays"},  // beyond the count
      {"/P0 stays", 2, "/P0 stays"},
      {"/P10 stays", 3, "/P10 stays"},  // the whole number is read
      {"/P3 once", 3, "/P1 once"},      // a parameter's own text is not replaced again
      {"/p1 /P /Px", 3, "/p1 /P /Px"},
      {"ends in /P", 1, "ends in /P"},
      {"/P1", 0, "/P1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    catalog.text = c.text;
    EXPECT_EQ(Message("Any", "Key", "default", parameters, c.count), c.expected);
  }
  catalog.text = "/P1";
  // Without an array the placeholder stays, even though the count claims two parameters.
  EXPECT_EQ(Message("Any", "Key", "default", nullptr, 2), "/P1");
}

#if defined(_WIN32)
// tm_year counts from 1900 and tm_mon from 0, so 100 and 0 mean January 2000. The zone is not set
// here; noon UTC keeps the day at 1 for offsets from -12 hours to just under +12.
TEST(WindowsClockTest, LocalTimeOfTheRuntimesRange) {
  std::tm local{};
  ASSERT_TRUE(xeb::Default<xeb::Clock>().ToLocalTime(946728000, local));  // 2000-01-01 12:00 UTC
  EXPECT_EQ(local.tm_year, 100);
  EXPECT_EQ(local.tm_mon, 0);
  EXPECT_EQ(local.tm_mday, 1);
  // Past the year 3000 the runtime has no answer, and none is made up.
  EXPECT_FALSE(xeb::Default<xeb::Clock>().ToLocalTime(std::int64_t{1} << 40, local));
}

TEST(WindowsIdentifiersTest, EachDrawIsNew) {
  std::uint8_t a[16] = {};
  std::uint8_t b[16] = {};
  ASSERT_TRUE(xeb::Default<xeb::Identifiers>().RandomBytes(a));
  ASSERT_TRUE(xeb::Default<xeb::Identifiers>().RandomBytes(b));
  // Both buffers start as zeros, so a source that reports success without filling them fails too.
  // Two honest draws of 16 bytes match by chance once in 2^128.
  EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}
#endif

}  // namespace
