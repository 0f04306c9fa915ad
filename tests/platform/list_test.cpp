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
