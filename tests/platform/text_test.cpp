#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/XEBListValXEBUnicodeString.h"
#include "platform/XEBRawCollint.h"
#include "platform/XEBString.h"
#include "platform/XEBUnicodeString.h"
#if !defined(_WIN32)
#include "support/AllocationCount.h"
#endif

namespace {

XEBUnicodeString U16(std::u16string units) { return XEBUnicodeString::FromUtf16(std::move(units)); }

std::string Bytes(const XEBUnicodeString& s) { return s.ConvertToChar(); }

TEST(UnicodeStringTest, CountsUtf16CodeUnits) {
  EXPECT_EQ(XEBUnicodeString().GetLengthInChar(), 0);
  EXPECT_EQ(XEBUnicodeString(static_cast<const char*>(nullptr)).GetLengthInChar(), 0);
  EXPECT_EQ(XEBUnicodeString("plan.txt").GetLengthInChar(), 8);
  EXPECT_EQ(XEBUnicodeString("\xC3\xA9t\xC3\xA9").GetLengthInChar(), 3);         // été
  EXPECT_EQ(XEBUnicodeString("\xE8\xA8\xAD\xE8\xA8\x88").GetLengthInChar(), 2);  // CJK
  // U+1F600 lies outside the Basic Multilingual Plane: two units.
  const XEBUnicodeString emoji(
      "a\xF0\x9F\x98\x80"
      "b");
  EXPECT_EQ(emoji.GetLengthInChar(), 4);
  EXPECT_EQ(emoji[1].Unit(), 0xD83D);
  EXPECT_EQ(emoji[2].Unit(), 0xDE00);
  EXPECT_EQ(Bytes(emoji),
            "a\xF0\x9F\x98\x80"
            "b");
}

#if !defined(_WIN32)
TEST(UnicodeStringTest, BytesThatAreNotUtf8SurviveTheNarrowRoundTrip) {
  struct Case {
    const char* bytes;
    std::u16string units;
  };
  const Case cases[] = {
      {"\xFF", u"\xDCFF"},
      {"a\x80z", u"a\xDC80z"},
      {"\xC3", u"\xDCC3"},                                // truncated two-byte sequence
      {"\xC3(", u"\xDCC3("},                              // lead byte without continuation
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // overlong '/'
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // an encoded surrogate is not UTF-8
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // past U+10FFFF
      {"caf\xE9.prt", u"caf\xDCE9.prt"},                  // Latin-1 name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const XEBUnicodeString s(c.bytes);
    EXPECT_EQ(s.Utf16(), c.units);
    EXPECT_EQ(Bytes(s), c.bytes);
  }
}

TEST(UnicodeStringTest, OtherLoneSurrogatesGoNarrowAsWtf8) {
  EXPECT_EQ(Bytes(U16(u"a\xD800")), "a\xED\xA0\x80");
  EXPECT_EQ(Bytes(U16(u"\xDC7F")), "\xED\xB1\xBF");
}
#else
TEST(UnicodeStringTest, LoneSurrogatesSurviveTheNarrowRoundTripAsWtf8) {
  for (const std::u16string& units :
       {std::u16string(u"a\xD800"), std::u16string(u"\xDC80z"), std::u16string(u"\xDFFF\xD800")}) {
    const XEBUnicodeString s = U16(units);
    EXPECT_EQ(XEBUnicodeString(s.ConvertToChar()).Utf16(), units);
  }
  EXPECT_EQ(Bytes(U16(u"a\xD800")), "a\xED\xA0\x80");
}
#endif

TEST(UnicodeStringTest, ConvertToUtf8AlwaysWritesValidUtf8) {
  struct Case {
    std::u16string units;
    std::string utf8;
  };
  const Case cases[] = {
      {u"", ""},
      {u"plan", "plan"},
      {u"\x00E9", "\xC3\xA9"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {u"a\xD800", "a\xEF\xBF\xBD"},  // lone high surrogate
      {u"\xDCFF"
       u"b",
       "\xEF\xBF\xBD"
       "b"},                                          // escaped byte: not UTF-8, so replaced
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // pair in the wrong order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    const XEBUnicodeString s = U16(c.units);
    std::vector<char> buffer(4 * c.units.size() + 1, '\x7F');
    std::size_t count = 12345;
    s.ConvertToUTF8(buffer.data(), &count);
    EXPECT_EQ(count, c.utf8.size());
    EXPECT_EQ(std::string(buffer.data(), count), c.utf8);
    EXPECT_EQ(buffer[count], '\0');
  }
}

// A U+0000 inside a text is a NUL byte inside its narrow form, which only
// the length ends; the sized narrow constructor reads it back.
TEST(UnicodeStringTest, TheNarrowFormWithItsLengthKeepsEveryNul) {
  const std::string bytes("a\0\xC3\xA9\0", 5);
  const XEBUnicodeString text = XEBUnicodeString::FromNarrow(bytes.data(), bytes.size());
  EXPECT_EQ(text.GetLengthInChar(), 4);
  std::size_t size = 99;
  const char* narrow = text.ConvertToChar(&size);
  EXPECT_EQ(std::string(narrow, size), bytes);
  EXPECT_EQ(narrow, text.ConvertToChar());  // the one cached form
  EXPECT_EQ(XEBUnicodeString("plain").ConvertToChar(&size), std::string("plain"));
  EXPECT_EQ(size, 5u);
}

// Assigned narrow text of a known length is decoded into the block the text
// already has, when it fits: a reader that fills a caller's text reuses it.
TEST(UnicodeStringTest, NarrowTextOfALengthIsDecodedIntoTheTextsOwnBlock) {
  XEBUnicodeString text(XEBUnicodeChar('x'), 100);
  const char16_t* block = text.Utf16Data();
  const std::string bytes("/srv/caf\xC3\xA9/\xFF\0end", 16);
  text.AssignNarrow(bytes.data(), bytes.size());
  EXPECT_EQ(text.Utf16Data(), block);
  EXPECT_EQ(text.Utf16(), XEBUnicodeString::FromNarrow(bytes.data(), bytes.size()).Utf16());
  EXPECT_EQ(text.GetLengthInChar(), 15);
  text.AssignNarrow(bytes.data(), 0);
  EXPECT_EQ(text.GetLengthInChar(), 0);
}

TEST(UnicodeStringTest, ConvertToCharFollowsChanges) {
  XEBUnicodeString s("model");
  EXPECT_STREQ(s.ConvertToChar(), "model");
  s.Append(XEBUnicodeString(".prt"));
  EXPECT_STREQ(s.ConvertToChar(), "model.prt");
  s.Remove(0, 2);
  EXPECT_STREQ(s.ConvertToChar(), "del.prt");
  s.ToLower();  // nothing to lower: the narrow form stays right
  EXPECT_STREQ(s.ConvertToChar(), "del.prt");
  // Lowering that changes the text drops the narrow form made before it,
  // for ASCII and for a character outside the Basic Multilingual Plane.
  for (const char* upper : {"DEL.PRT", "\xF0\x90\x90\x80.TXT"}) {  // U+10400 Deseret
    SCOPED_TRACE(upper);
    s = upper;
    EXPECT_STREQ(s.ConvertToChar(), upper);
    s.ToLower();
    XEBUnicodeString expected(upper);
    expected.ToLower();
    EXPECT_STREQ(s.ConvertToChar(), expected.ConvertToChar());
    EXPECT_STRNE(s.ConvertToChar(), upper);
  }
  EXPECT_STREQ(s.ConvertToChar(), "\xF0\x90\x90\xA8.txt");
  s = "X";
  EXPECT_STREQ(s.ConvertToChar(), "X");
  XEBUnicodeString moved(std::move(s));
  EXPECT_STREQ(moved.ConvertToChar(), "X");
}

// Texts on both sides of the inline limit: empty, short, the longest that
// stays inside the object, the shortest that needs the heap, and long.
std::u16string OfLength(std::size_t n, char16_t first) {
  std::u16string units;
  for (std::size_t i = 0; i < n; ++i) units.push_back(static_cast<char16_t>(first + i % 26));
  return units;
}

constexpr std::size_t kInline = XEBUnicodeString::kInlineUnits;
const std::size_t kStorageLengths[] = {0, 1, kInline - 1, kInline, kInline + 1, 3 * kInline};

// Every way a text is copied or moved, from and into texts of every storage
// length, each target holding a narrow form made before. Under
// AddressSanitizer a unit read from a freed or foreign block, a block freed
// twice or leaked fails here too.
TEST(UnicodeStringStorageTest, CopiesAndMovesBetweenInlineAndHeapTexts) {
  for (const std::size_t from : kStorageLengths) {
    for (const std::size_t to : kStorageLengths) {
      SCOPED_TRACE(testing::Message() << from << " units into " << to);
      const std::u16string source = OfLength(from, u'a');
      const std::u16string target = OfLength(to, u'A');
      const std::string narrow = Bytes(U16(source));
      {
        XEBUnicodeString original = U16(source);
        const XEBUnicodeString copy(original);
        original.Append(XEBUnicodeChar('z'));  // the copy owns its units
        EXPECT_EQ(copy.Utf16(), source);
        EXPECT_EQ(Bytes(copy), narrow);
      }
      {
        XEBUnicodeString original = U16(source);
        EXPECT_EQ(Bytes(original), narrow);  // the narrow form moves along
        XEBUnicodeString moved(std::move(original));
        EXPECT_EQ(moved.Utf16(), source);
        EXPECT_EQ(Bytes(moved), narrow);
        EXPECT_EQ(original.GetLengthInChar(), 0);  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(Bytes(original), "");            // the narrow form went along, not shared
        original.Append(U16(target));              // a moved-from text is an empty, usable one
        EXPECT_EQ(original.Utf16(), target);
        EXPECT_EQ(Bytes(original), Bytes(U16(target)));
      }
      {
        XEBUnicodeString assigned = U16(target);
        EXPECT_EQ(Bytes(assigned), Bytes(U16(target)));
        const XEBUnicodeString original = U16(source);
        assigned = original;
        EXPECT_EQ(assigned.Utf16(), source);
        EXPECT_EQ(Bytes(assigned), narrow);  // not the narrow form of before
        EXPECT_EQ(original.Utf16(), source);
      }
      {
        XEBUnicodeString assigned = U16(target);
        EXPECT_EQ(Bytes(assigned), Bytes(U16(target)));
        XEBUnicodeString original = U16(source);
        EXPECT_EQ(Bytes(original), narrow);
        assigned = std::move(original);
        EXPECT_EQ(assigned.Utf16(), source);
        EXPECT_EQ(Bytes(assigned), narrow);
        EXPECT_EQ(original.GetLengthInChar(), 0);  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(Bytes(original), "");
        original = "reused";
        EXPECT_EQ(Bytes(original), "reused");
      }
      {
        XEBUnicodeString assigned = U16(target);
        assigned = narrow.c_str();
        EXPECT_EQ(assigned.Utf16(), source);
        EXPECT_EQ(Bytes(assigned), narrow);
      }
    }
  }
}

// A text given itself: assigned, moved, its own narrow form, appended to
// itself across the inline limit and within the heap.
TEST(UnicodeStringStorageTest, TextsGivenThemselves) {
  for (const std::size_t length : kStorageLengths) {
    SCOPED_TRACE(testing::Message() << length << " units");
    const std::u16string units = OfLength(length, u'a');
    XEBUnicodeString s = U16(units);
    XEBUnicodeString& same = s;
    s = same;
    EXPECT_EQ(s.Utf16(), units);
    s = std::move(same);
    EXPECT_EQ(s.Utf16(), units);
    s = s.ConvertToChar();
    EXPECT_EQ(s.Utf16(), units);
    EXPECT_EQ(Bytes(s), Bytes(U16(units)));
    s.Append(s);
    EXPECT_EQ(s.Utf16(), units + units);
    EXPECT_EQ(Bytes(s), Bytes(U16(units + units)));
    s += s;
    EXPECT_EQ(s.Utf16(), units + units + units + units);
  }
}

// After every operation that changes a text, its narrow form is that of the
// new units: each row makes the narrow form first, changes the text, and
// compares with a fresh text of the units expected.
TEST(UnicodeStringStorageTest, EveryChangeDropsTheNarrowForm) {
  struct Change {
    const char* name;
    void (*apply)(XEBUnicodeString&);
    std::u16string (*expected)(const std::u16string&);
  };
  static const Change kChanges[] = {
      {"copy assigned", [](XEBUnicodeString& s) { s = XEBUnicodeString("other"); },
       [](const std::u16string&) { return std::u16string(u"other"); }},
      {"move assigned",
       [](XEBUnicodeString& s) {
         XEBUnicodeString other = XEBUnicodeString::FromUtf16(OfLength(2 * kInline, u'k'));
         s = std::move(other);
       },
       [](const std::u16string&) { return OfLength(2 * kInline, u'k'); }},
      {"narrow assigned", [](XEBUnicodeString& s) { s = "n\xC3\xA9"; },
       [](const std::u16string&) { return std::u16string(u"n\u00E9"); }},
      {"narrow of a length assigned", [](XEBUnicodeString& s) { s.AssignNarrow("n\0\xC3\xA9", 4); },
       [](const std::u16string&) { return std::u16string(u"n\0\u00E9", 3); }},
      {"text appended", [](XEBUnicodeString& s) { s.Append(XEBUnicodeString(".prt.3")); },
       [](const std::u16string& u) { return u + u".prt.3"; }},
      {"character appended", [](XEBUnicodeString& s) { s += XEBUnicodeChar('x'); },
       [](const std::u16string& u) { return u + u"x"; }},
      {"front removed", [](XEBUnicodeString& s) { s.Remove(0, 1); },
       [](const std::u16string& u) { return u.empty() ? u : u.substr(1); }},
      {"lowered", [](XEBUnicodeString& s) { s.ToLower(); },
       [](const std::u16string& u) {
         std::u16string lower = u;
         for (char16_t& c : lower) {
           if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
         }
         return lower;
       }},
      {"reset", [](XEBUnicodeString& s) { s.Reset(); },
       [](const std::u16string&) { return std::u16string(); }},
  };
  for (const Change& change : kChanges) {
    for (const std::size_t length : kStorageLengths) {
      SCOPED_TRACE(testing::Message() << change.name << ", " << length << " units");
      const std::u16string units = OfLength(length, u'A');
      XEBUnicodeString s = U16(units);
      ASSERT_EQ(Bytes(s), Bytes(U16(units)));
      change.apply(s);
      const std::u16string expected = change.expected(units);
      EXPECT_EQ(s.Utf16(), expected);
      EXPECT_EQ(Bytes(s), Bytes(U16(expected)));
    }
  }
}

#if !defined(_WIN32)
// Texts of file names up to the inline length live in the object: making,
// copying and moving one takes nothing from the heap; one unit more takes one
// block, and a move takes none.
TEST(UnicodeStringStorageTest, NamesUpToTheInlineLengthNeedNoHeap) {
  const std::string name(kInline, 'n');
  const std::u16string units(kInline, u'n');
  {
    const hfs_test::AllocationCount count;
    XEBUnicodeString narrow(name.c_str());
    XEBUnicodeString known = XEBUnicodeString::FromNarrow(name);
    XEBUnicodeString wide = XEBUnicodeString::FromUtf16(units);
    XEBUnicodeString copy(narrow);
    XEBUnicodeString moved(std::move(known));
    copy = wide;
    moved = std::move(wide);
    XEBListValXEBUnicodeString list;
    list.Reserve(2);
    {
      const hfs_test::AllocationCount appends;
      list.Append(std::move(copy));
      list.Append(XEBUnicodeString::FromNarrow(name));
      EXPECT_EQ(appends.value(), 0);
    }
  }
  const std::string longer(kInline + 1, 'n');
  XEBUnicodeString heap;
  {
    const hfs_test::AllocationCount count;
    heap = XEBUnicodeString::FromNarrow(longer);
    EXPECT_EQ(count.value(), 1);
  }
  {
    const hfs_test::AllocationCount count;
    XEBUnicodeString moved(std::move(heap));
    heap = std::move(moved);
    EXPECT_EQ(count.value(), 0);
  }
  EXPECT_EQ(Bytes(heap), longer);
}
#endif

TEST(UnicodeStringTest, ConvertToCharIsSafeFromManyReaders) {
  const XEBUnicodeString shared("C:\\work\\old.plans\\model.prt.3");
  std::vector<std::thread> readers;
  for (int t = 0; t < 8; ++t) {
    readers.emplace_back([&shared] {
      for (int i = 0; i < 200; ++i)
        ASSERT_STREQ(shared.ConvertToChar(), "C:\\work\\old.plans\\model.prt.3");
    });
  }
  for (std::thread& r : readers) r.join();
}

TEST(UnicodeStringTest, SubStringCutsTheRangeToTheText) {
  const XEBUnicodeString s("model.prt");  // 9 characters
  struct Case {
    int start, length;
    const char* expected;
  };
  const Case cases[] = {
      {0, 5, "model"},
      {6, 3, "prt"},
      {6, 100, "prt"},
      {9, 0, ""},
      {9, 1, ""},
      {20, 3, ""},
      {-2, 4, "mo"},
      {-5, 3, ""},
      {3, 0, ""},
      {3, -1, ""},
      {0, 2147483647, "model.prt"},
      {-2147483647, 2147483647, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " length " << c.length);
    EXPECT_EQ(Bytes(s.SubString(c.start, c.length)), c.expected);
  }
}

TEST(UnicodeStringTest, RemoveCutsTheRangeToTheText) {
  struct Case {
    int start, count;
    const char* expected;
  };
  const Case cases[] = {{5, 4, "model"},     {5, 100, "model"},   {0, 6, "prt"},
                        {-1, 2, "odel.prt"}, {9, 1, "model.prt"}, {2, 0, "model.prt"},
                        {2, -3, "model.prt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count);
    XEBUnicodeString s("model.prt");
    s.Remove(c.start, c.count);
    EXPECT_EQ(Bytes(s), c.expected);
  }
}

TEST(UnicodeStringTest, SearchFindsFirstOrLastOccurrence) {
  const XEBUnicodeString path("C:\\work\\a\\b");
  const XEBUnicodeString backslash("\\");
  EXPECT_EQ(path.SearchSubString(backslash, 0, XEBSearchFirst), 2);
  EXPECT_EQ(path.SearchSubString(backslash, 0, XEBSearchLast), 9);
  EXPECT_EQ(path.SearchSubString(backslash, 3, XEBSearchFirst), 7);
  EXPECT_EQ(path.SearchSubString(XEBUnicodeString("work"), 0, XEBSearchLast), 3);
  EXPECT_EQ(path.SearchSubString(XEBUnicodeString("/"), 0, XEBSearchFirst), -1);
  EXPECT_EQ(path.SearchSubString(XEBUnicodeString("/"), 0, XEBSearchLast), -1);
  EXPECT_EQ(path.SearchSubString(XEBUnicodeString(""), 0, XEBSearchFirst), -1);
  EXPECT_EQ(path.SearchSubString(XEBUnicodeString("C:\\work\\a\\b\\c"), 0, XEBSearchFirst), -1);
  EXPECT_EQ(XEBUnicodeString("").SearchSubString(backslash, 0, XEBSearchLast), -1);
  EXPECT_EQ(XEBUnicodeString("aaa").SearchSubString(XEBUnicodeString("aa"), 0, XEBSearchLast), 1);
  // The last occurrence must still begin at or after the start index.
  EXPECT_EQ(path.SearchSubString(XEBUnicodeString("C:"), 1, XEBSearchLast), -1);
}

TEST(UnicodeStringTest, StripModes) {
  const XEBUnicodeChar space(' ');
  const XEBUnicodeString s("  part 1  ");
  EXPECT_EQ(Bytes(s.Strip(XEBStripLeading, space)), "part 1  ");
  EXPECT_EQ(Bytes(s.Strip(XEBStripTrailing, space)), "  part 1");
  EXPECT_EQ(Bytes(s.Strip(XEBStripBoth, space)), "part 1");
  EXPECT_EQ(Bytes(s.Strip(XEBStripAll, space)), "part1");
  EXPECT_EQ(Bytes(s), "  part 1  ");  // the text itself is not changed
  EXPECT_EQ(Bytes(XEBUnicodeString("   ").Strip(XEBStripBoth, space)), "");
  EXPECT_EQ(Bytes(XEBUnicodeString("a:b:c").Strip(XEBStripAll, XEBUnicodeChar(':'))), "abc");
  EXPECT_EQ(Bytes(XEBUnicodeString("").Strip(XEBStripAll, space)), "");
}

TEST(UnicodeStringTest, ToLowerUsesUnicodeSimpleMappingsInEveryLocale) {
  struct Case {
    std::u16string in, out;
  };
  const Case cases[] = {
      {u"REPORT.TXT", u"report.txt"},
      {u"\x00C9T\x00C9", u"\x00E9t\x00E9"},            // ÉTÉ
      {u"\x03A3\x0391", u"\x03C3\x03B1"},              // Greek capital sigma, alpha
      {u"\x0416", u"\x0436"},                          // Cyrillic zhe
      {u"\x0130", u"i"},                               // I with dot above
      {u"\x0100\x0101\x0102", u"\x0101\x0101\x0103"},  // alternating Latin Extended-A
      {u"\xFF21", u"\xFF41"},                          // fullwidth A
      {u"\xD801\xDC00", u"\xD801\xDC28"},              // Deseret, outside the BMP
      {u"\x00DF\x1E9E", u"\x00DF\x00DF"},              // sharp s stays, capital sharp s lowers
      {u"1*.\xDCFF\xD800", u"1*.\xDCFF\xD800"},        // lone surrogates untouched
  };
  for (const char* locale : {"C", "C.UTF-8"}) {
    std::setlocale(LC_ALL, locale);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << locale << " " << testing::PrintToString(c.in));
      XEBUnicodeString s = U16(c.in);
      s.ToLower();
      EXPECT_EQ(s.Utf16(), c.out);
    }
  }
  std::setlocale(LC_ALL, "C");
}

TEST(UnicodeStringTest, JoiningAndComparing) {
  const XEBUnicodeString a("plan");
  EXPECT_EQ(Bytes(a + XEBUnicodeString(".txt")), "plan.txt");
  EXPECT_EQ(Bytes(a + ".txt"), "plan.txt");
  EXPECT_EQ(Bytes("my_" + a), "my_plan");
  XEBUnicodeString b(a);
  b += XEBUnicodeChar('s');
  EXPECT_EQ(Bytes(b), "plans");
  EXPECT_GT(a.Compare(XEBUnicodeString("plan")), 0);
  EXPECT_EQ(a.Compare(XEBUnicodeString("Plan")), 0);
  EXPECT_TRUE(a == XEBUnicodeString("plan"));
  EXPECT_TRUE(a != XEBUnicodeString("PLAN"));
  EXPECT_EQ(Bytes(XEBUnicodeString(XEBUnicodeChar('.'), 3)), "...");
  EXPECT_EQ(Bytes(XEBUnicodeString(XEBUnicodeChar('.'), 0)), "");
  EXPECT_EQ(a[4].Unit(), 0);  // past the end
  b.Reset();
  EXPECT_EQ(b.GetLengthInChar(), 0);
}

TEST(UnicodeCharTest, DigitsAndBuildingFromNarrowText) {
  EXPECT_TRUE(XEBUnicodeChar('0').IsDigit());
  EXPECT_TRUE(XEBUnicodeChar('9').IsDigit());
  EXPECT_FALSE(XEBUnicodeChar('*').IsDigit());
  EXPECT_FALSE(XEBUnicodeChar::FromUnit(u'\x0663').IsDigit());  // Arabic-Indic three
  EXPECT_TRUE(XEBUnicodeChar('a') == XEBUnicodeChar('a'));

  XEBUnicodeChar c;
  EXPECT_EQ(c.BuildFromChar("@"), S_OK);
  EXPECT_EQ(c.Unit(), u'@');
  EXPECT_EQ(c.BuildFromChar("\xC3\xA9"), S_OK);
  EXPECT_EQ(c.Unit(), 0x00E9);
  for (const char* bad : {static_cast<const char*>(nullptr), "", "ab", "\xF0\x9F\x98\x80"}) {
    EXPECT_EQ(c.BuildFromChar(bad), E_INVALIDARG);
    EXPECT_EQ(c.Unit(), 0xFFFD);
  }
}

TEST(ListTest, IndexesFromOneAndLocatesFromAStart) {
  XEBListValXEBUnicodeString list;
  for (const char* s : {"txt", "prt", "txt", ""}) list.Append(XEBUnicodeString(s));
  ASSERT_EQ(list.Size(), 4);
  EXPECT_EQ(Bytes(list[1]), "txt");
  EXPECT_EQ(Bytes(list[2]), "prt");
  EXPECT_EQ(list.Locate(XEBUnicodeString("txt"), 1), 1);
  EXPECT_EQ(list.Locate(XEBUnicodeString("txt"), 2), 3);
  EXPECT_EQ(list.Locate(XEBUnicodeString("txt"), 3), 3);  // a start that is itself a match
  EXPECT_EQ(list.Locate(XEBUnicodeString(""), 4), 4);     // and the last element
  EXPECT_EQ(list.Locate(XEBUnicodeString("txt"), 4), 0);
  EXPECT_EQ(list.Locate(XEBUnicodeString("txt"), 0), 1);
  EXPECT_EQ(list.Locate(XEBUnicodeString(""), 1), 4);
  EXPECT_EQ(list.Locate(XEBUnicodeString("TXT"), 1), 0);
  EXPECT_EQ(list.Locate(XEBUnicodeString("prt"), 99), 0);
  list[2] = "model";
  EXPECT_EQ(list.Locate(XEBUnicodeString("model"), 1), 2);

  list.RemoveAll(XEBReleaseMemory);
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(list.Locate(XEBUnicodeString("txt"), 1), 0);
  list.Append(XEBUnicodeString("again"));
  EXPECT_EQ(list.Size(), 1);
}

TEST(ListTest, RawCollintIndexesFromOne) {
  XEBRawCollint values{4, 5, 6};
  ASSERT_EQ(values.Size(), 3);
  EXPECT_EQ(values[1], 4);
  values[3] = 9;
  EXPECT_EQ(values[3], 9);
}

TEST(StringTest, NarrowText) {
  EXPECT_STREQ(XEBString("XEBCopyAsNew").CastToCharPtr(), "XEBCopyAsNew");
  EXPECT_STREQ(XEBString(nullptr).CastToCharPtr(), "");
  EXPECT_TRUE(XEBString("a") == XEBString("a"));
}

}  // namespace
