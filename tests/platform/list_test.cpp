// The platform's two list types: 1-based indexes that are checked in every
// build, and begin()/end() for a range-for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/XEBListValXEBUnicodeString.h"
#include "platform/XEBRawCollint.h"

namespace {

XEBListValXEBUnicodeString Names(std::initializer_list<const char*> texts) {
  XEBListValXEBUnicodeString list;
  for (const char* t : texts) list.Append(XEBUnicodeString(t));
  return list;
}

// An index outside 1..Size() stops the program with a message that names the
// list, the index and the size, whether the list is const or not, and
// whether a loop counted from 0 or one past the end.
TEST(ListIndexDeathTest, AnIndexOutsideTheListStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  XEBListValXEBUnicodeString names = Names({"a.txt", "b.txt", "c.txt"});
  const XEBListValXEBUnicodeString& const_names = names;
  XEBRawCollint values{7, 8, 9};
  const XEBRawCollint& const_values = values;
  XEBListValXEBUnicodeString no_names;
  for (int index : {0, -1, 4, -2147483647 - 1, 2147483647}) {
    SCOPED_TRACE(index);
    const std::string names_message = "XEBListValXEBUnicodeString: index " + std::to_string(index) +
                                      " is outside 1..Size.., size 3";
    const std::string values_message =
        "XEBRawCollint: index " + std::to_string(index) + " is outside 1..Size.., size 3";
    EXPECT_DEATH(names[index].Reset(), names_message);
    EXPECT_DEATH((void)const_names[index].GetLengthInChar(), names_message);
    EXPECT_DEATH(values[index] = 0, values_message);
    EXPECT_DEATH((void)const_values[index], values_message);
  }
  EXPECT_DEATH((void)no_names[1].GetLengthInChar(),
               "XEBListValXEBUnicodeString: index 1 is outside 1..Size.., size 0");
}

TEST(ListIndexTest, EveryIndexInsideTheListIsItsElement) {
  XEBListValXEBUnicodeString names = Names({"a.txt", "b.txt", "c.txt"});
  EXPECT_STREQ(names[1].ConvertToChar(), "a.txt");
  EXPECT_STREQ(names[3].ConvertToChar(), "c.txt");
  names[2] = "x.prt";
  EXPECT_STREQ(names[2].ConvertToChar(), "x.prt");
  XEBRawCollint values{7, 8, 9};
  values[3] = 10;
  EXPECT_EQ(values[1], 7);
  EXPECT_EQ(values[3], 10);
}

TEST(ListRangeTest, ARangeForWalksTheElementsInOrder) {
  XEBListValXEBUnicodeString names = Names({"a.txt", "b.txt", "c.txt"});
  for (XEBUnicodeString& name : names) name.Append(XEBUnicodeString(".1"));
  std::vector<std::string> seen;
  const XEBListValXEBUnicodeString& const_names = names;
  for (const XEBUnicodeString& name : const_names) seen.emplace_back(name.ConvertToChar());
  EXPECT_EQ(seen, (std::vector<std::string>{"a.txt.1", "b.txt.1", "c.txt.1"}));

  XEBRawCollint values{7, 8, 9};
  for (int& v : values) v *= 2;
  std::vector<int> got;
  const XEBRawCollint& const_values = values;
  for (int v : const_values) got.push_back(v);
  EXPECT_EQ(got, (std::vector<int>{14, 16, 18}));

  // Empty lists walk nothing.
  int steps = 0;
  for (const XEBUnicodeString& name : XEBListValXEBUnicodeString())
    steps += name.GetLengthInChar() + 1;
  for (int v : XEBRawCollint()) steps += v + 1;
  EXPECT_EQ(steps, 0);
}

}  // namespace

namespace {

// A list whose storage outgrows the small blocks (64 bytes a text: a few
// megabytes from about 65,000 texts) keeps every text through its growth,
// copies, narrow appends and both kinds of emptying; under AddressSanitizer a
// block too small, freed twice or freed with the wrong size fails here too.
TEST(ListTest, LargeListsKeepEveryText) {
  constexpr int kCount = 200000;
  auto name = [](int i) { return "entry_" + std::to_string(i) + (i % 2 ? ".prt.3" : ".txt"); };
  XEBListValXEBUnicodeString list;
  for (int i = 0; i < kCount; ++i) {
    if (i % 2 == 0) {
      list.Append(XEBUnicodeString(name(i).c_str()));
    } else {
      const std::string narrow = name(i);
      list.AppendNarrow(narrow.data(), narrow.size());
    }
  }
  ASSERT_EQ(list.Size(), kCount);
  XEBListValXEBUnicodeString copy(list);
  for (int i = 1; i <= kCount; i += 997) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(list[i].ConvertToChar()), name(i - 1));
    EXPECT_TRUE(copy[i] == list[i]);
  }
  EXPECT_EQ(copy.Locate(XEBUnicodeString(name(kCount - 1).c_str())), kCount);
  for (const XEBMemoryHandling handling : {XEBKeepMemory, XEBReleaseMemory}) {
    copy.RemoveAll(handling);
    EXPECT_EQ(copy.Size(), 0);
    copy.AppendNarrow("again", 5);
    EXPECT_EQ(std::string(copy[1].ConvertToChar()), "again");
  }
  copy = list;
  EXPECT_TRUE(copy[kCount] == list[kCount]);
}

}  // namespace

namespace {

// Text i of a list: 0, 24 (the longest kept inline), 25 and 72 units in turn,
// with a character beyond ASCII so that the narrow form differs from the units.
std::string NthName(std::size_t i) {
  static constexpr std::size_t kLengths[] = {0, 24, 25, 72};
  const std::size_t length = kLengths[i % 4];
  if (length == 0) return "";
  std::string name = std::to_string(i) + "\xC3\xA9";  // U+00E9: 2 bytes, 1 unit
  const std::size_t units = name.size() - 1;
  return name + std::string(length - units, static_cast<char>('a' + i % 26));
}

// A list grows by moving its texts as bytes, into larger mapped blocks once it
// passes a few megabytes (65,536 texts). Every text must come through each
// growth whole: its units, inline or in its heap block (the same block, not a
// copy), and the narrow form it had made (the same form). A text moved as
// bytes and then destroyed where it was, or a block moved short, fails here;
// under AddressSanitizer so does a heap block freed or leaked on the way.
TEST(ListTest, TextsComeThroughEveryGrowthWhole) {
  constexpr std::size_t kCount = 300000;  // four growths past the mapped size
  struct Seen {
    const char16_t* units;
    const char* narrow;
  };
  XEBListValXEBUnicodeString list;
  std::vector<Seen> seen;
  for (std::size_t i = 0; i < kCount; ++i) {
    const std::string name = NthName(i);
    if (i % 2 == 0) {
      list.AppendNarrow(name.data(), name.size());
    } else {
      list.Append(XEBUnicodeString(name.c_str()));
    }
    const XEBUnicodeString& added = list[list.Size()];
    seen.push_back({added.Utf16Data(), added.ConvertToChar()});
  }
  ASSERT_EQ(list.Size(), static_cast<int>(kCount));
  ASSERT_GE(list.Capacity() * sizeof(XEBUnicodeString), std::size_t{16} << 20);
  for (std::size_t i = 0; i < kCount; ++i) {
    const XEBUnicodeString& text = list[static_cast<int>(i + 1)];
    const std::string name = NthName(i);
    if (text.ConvertToChar() != seen[i].narrow || name != text.ConvertToChar() ||
        text.GetLengthInChar() != static_cast<int>(XEBUnicodeString(name.c_str()).Utf16().size()) ||
        (text.GetLengthInChar() > 24 && text.Utf16Data() != seen[i].units)) {
      ADD_FAILURE() << "text " << i << " of " << name.size() << " bytes is not what was appended";
      break;
    }
  }
  // The narrow forms are still the texts' own: changing a text drops its form.
  list[4].Append(XEBUnicodeChar('!'));
  EXPECT_EQ(std::string(list[4].ConvertToChar()), NthName(3) + "!");

  // Smaller again, then well below the mapped size: the texts stay whole.
  std::size_t next = 0;
  for (const std::size_t keep : {std::size_t{100000}, std::size_t{1000}}) {
    SCOPED_TRACE(keep);
    const std::size_t first = next;
    XEBListValXEBUnicodeString kept;
    kept.Reserve(static_cast<int>(kCount));
    for (; next < first + keep; ++next) kept.Append(std::move(list[static_cast<int>(next + 1)]));
    kept.ReleaseSpareStorage();
    EXPECT_LT(static_cast<std::size_t>(kept.Capacity()), kCount / 2);
    ASSERT_EQ(kept.Size(), static_cast<int>(keep));
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{2}, keep - 1}) {
      EXPECT_EQ(std::string(kept[static_cast<int>(i + 1)].ConvertToChar()), NthName(first + i));
    }
    kept.AppendNarrow("x", 1);
    EXPECT_EQ(std::string(kept[kept.Size()].ConvertToChar()), "x");
  }
}

// Appending one of the list's own texts when the list is full, by copy and by
// move: the text is taken before the texts move.
TEST(ListTest, AListsOwnTextAppendsThroughGrowth) {
  for (const int full : {4, 65536}) {
    for (const bool by_move : {false, true}) {
      SCOPED_TRACE(testing::Message() << full << (by_move ? " moved" : " copied"));
      XEBListValXEBUnicodeString list;
      list.Reserve(full);
      for (int i = 0; i < full; ++i) list.Append(XEBUnicodeString(NthName(3).c_str()));
      list[2] = NthName(7).c_str();
      ASSERT_EQ(list.Capacity(), full);
      if (by_move) {
        list.Append(std::move(list[2]));
      } else {
        list.Append(list[2]);
      }
      ASSERT_EQ(list.Size(), full + 1);
      EXPECT_EQ(std::string(list[full + 1].ConvertToChar()), NthName(7));
      EXPECT_EQ(std::string(list[2].ConvertToChar()), by_move ? "" : NthName(7));
    }
  }
}

// Copies and moves of whole lists, small and mapped, keep their texts apart.
TEST(ListTest, CopiedAndMovedListsKeepTheirTexts) {
  for (const std::size_t count : {std::size_t{3}, std::size_t{70000}}) {
    SCOPED_TRACE(count);
    XEBListValXEBUnicodeString list;
    for (std::size_t i = 0; i < count; ++i) list.Append(XEBUnicodeString(NthName(i).c_str()));
    XEBListValXEBUnicodeString copy(list);
    XEBListValXEBUnicodeString assigned;
    assigned.AppendNarrow("old", 3);
    assigned = list;
    XEBListValXEBUnicodeString moved(std::move(copy));
    EXPECT_EQ(copy.Size(), 0);
    copy = std::move(moved);
    EXPECT_EQ(moved.Size(), 0);
    list[static_cast<int>(count)].Append(XEBUnicodeChar('!'));
    for (const XEBListValXEBUnicodeString* other : {&copy, &assigned}) {
      ASSERT_EQ(other->Size(), static_cast<int>(count));
      EXPECT_EQ(std::string((*other)[static_cast<int>(count)].ConvertToChar()), NthName(count - 1));
      EXPECT_EQ(std::string((*other)[2].ConvertToChar()), NthName(1));
    }
    const XEBListValXEBUnicodeString& itself = assigned;
    assigned = itself;
    EXPECT_EQ(assigned.Size(), static_cast<int>(count));
  }
}

}  // namespace
