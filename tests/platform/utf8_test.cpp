// The one judge of well-formed UTF-8, over the cases of Markus Kuhn's UTF-8
// decoder stress test: boundaries of every length, then what a decoder must
// refuse.
#include <gtest/gtest.h>

#include <string>

#include "platform/XEBUtf8.h"

namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    out += "0123456789ABCDEF"[c >> 4];
    out += "0123456789ABCDEF"[c & 15];
    out += ' ';
  }
  return out;
}

struct WellFormed {
  std::string bytes;  // one sequence
  char32_t code_point;
};

// The first and last code point of each length, and those beside the holes.
const WellFormed kWellFormed[] = {
    {std::string(1, '\0'), 0x0},
    {"\x7F", 0x7F},
    {"\xC2\x80", 0x80},
    {"\xDF\xBF", 0x7FF},
    {"\xE0\xA0\x80", 0x800},
    {"\xED\x9F\xBF", 0xD7FF},  // below the surrogates
    {"\xEE\x80\x80", 0xE000},  // above them
    {"\xEF\xBF\xBD", 0xFFFD},
    {"\xEF\xBF\xBE", 0xFFFE},  // noncharacters are well-formed
    {"\xEF\xBF\xBF", 0xFFFF},
    {"\xF0\x90\x80\x80", 0x10000},
    {"\xF4\x8F\xBF\xBF", 0x10FFFF},
};

// Each begins with no well-formed sequence.
const char* const kIllFormed[] = {
    // continuation bytes without a lead
    "\x80",
    "\xBF",
    "\x80\xBF",
    // a lead followed by something else
    "\xC2 ",
    "\xE0 ",
    "\xF0 ",
    "\xE1\x80 ",
    // the last byte missing
    "\xC2",
    "\xE0\xA0",
    "\xF0\x90\x80",
    "\xDF",
    "\xEF\xBF",
    "\xF4\x8F\xBF",
    // bytes that never occur
    "\xFE",
    "\xFF",
    "\xF5\x80\x80\x80",
    "\xF8\x88\x80\x80\x80",
    "\xFC\x84\x80\x80\x80\x80",
    // overlong forms of '/', of the largest code point of each shorter
    // length, and of NUL
    "\xC0\xAF",
    "\xE0\x80\xAF",
    "\xF0\x80\x80\xAF",
    "\xC1\xBF",
    "\xE0\x9F\xBF",
    "\xF0\x8F\xBF\xBF",
    "\xC0\x80",
    "\xE0\x80\x80",
    // past U+10FFFF
    "\xF4\x90\x80\x80",
    "\xF7\xBF\xBF\xBF",
    // single and paired surrogates
    "\xED\xA0\x80",
    "\xED\xAD\xBF",
    "\xED\xAF\xBF",
    "\xED\xB0\x80",
    "\xED\xBF\xBF",
    "\xED\xA0\x80\xED\xB0\x80",
};

TEST(Utf8Test, WellFormedSequencesDecode) {
  for (const WellFormed& row : kWellFormed) {
    SCOPED_TRACE(Hex(row.bytes));
    char32_t cp = 0xDEAD;
    EXPECT_EQ(XEBDecodeUtf8(row.bytes.data(), row.bytes.size(), &cp), row.bytes.size());
    EXPECT_EQ(cp, row.code_point);
    EXPECT_TRUE(XEBIsUtf8(row.bytes.data(), row.bytes.size()));
    // Followed by more text, the sequence still ends where it did.
    const std::string longer = row.bytes + "\xC3\xA9";
    EXPECT_EQ(XEBDecodeUtf8(longer.data(), longer.size(), &cp), row.bytes.size());
    EXPECT_TRUE(XEBIsUtf8(longer.data(), longer.size()));
  }
}

TEST(Utf8Test, IllFormedSequencesAreRefused) {
  for (const char* bytes : kIllFormed) {
    const std::string text(bytes);
    SCOPED_TRACE(Hex(text));
    char32_t cp = 0xDEAD;
    EXPECT_EQ(XEBDecodeUtf8(text.data(), text.size(), &cp), 0u);
    EXPECT_EQ(cp, 0xDEADu);  // untouched
    EXPECT_FALSE(XEBIsUtf8(text.data(), text.size()));
    // Behind well-formed text, the whole is still refused.
    const std::string behind = "k\xCE\xBA" + text;
    EXPECT_FALSE(XEBIsUtf8(behind.data(), behind.size()));
  }
}

TEST(Utf8Test, WholeTexts) {
  const std::string greek = "\xCE\xBA\xE1\xBD\xB9\xCF\x83\xCE\xBC\xCE\xB5";  // kosme
  EXPECT_TRUE(XEBIsUtf8(greek.data(), greek.size()));
  EXPECT_TRUE(XEBIsUtf8("", 0));
  // A cut at any byte inside a sequence makes the text ill-formed.
  EXPECT_FALSE(XEBIsUtf8(greek.data(), 3));
}

}  // namespace
