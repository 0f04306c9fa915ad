// The listing decides its extension filter on the bytes the enumeration reads;
// these tests hold that decision to the text rule (the extension locator over
// the widened name) over every name of the benchmark's folders, the names
// fuzzer's seeds and names chosen for their bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/ExtensionFilter.h"
#include "names/ExtensionSpan.h"
#include "platform/XEBListValXEBUnicodeString.h"
#include "support/ListingNames.h"

namespace {

// The extension as the text rule finds it in the widened name; the empty text
// when there is none.
std::u16string TextExtension(const XEBUnicodeString& name) {
  int start = -1, length = 0;
  hfs::FindExtensionSpan(name, start, length);
  if (start < 0) return {};
  return std::u16string(
      name.Utf16().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
}

XEBListValXEBUnicodeString Texts(const std::vector<std::u16string>& units) {
  XEBListValXEBUnicodeString list;
  for (const std::u16string& u : units) list.Append(XEBUnicodeString::FromUtf16(u));
  return list;
}

// Filters of ASCII and other texts, the empty text, escaped bytes and lone
// surrogates among them: a name whose extension is any of these must be kept.
const std::vector<std::vector<std::u16string>> kFilters = {
    {u"prt"},
    {u"PRT", u"pdf", u"docx"},
    {u""},
    {u"3"},
    {u"pr\u00FCf", u"\u56FE\u7EB8"},
    {std::u16string(u"caf") + char16_t{0xDCE9}},  // the escaped byte 0xE9
    {std::u16string(1, char16_t{0xD800}), std::u16string(1, char16_t{0xDFFF})},
    {std::u16string(u"\U0001F4C4")},
};

// Names that the bytes make awkward: broken and cut sequences before and
// after the dot, surrogates written as bytes, four-byte characters, dots and
// separators only.
// clang-format off
const std::vector<std::string> kByteCases = {
    "", ".", "..", "...", "a.", ".prt", "name..3", "model.prt.3", "model.3", "a.dir/readme",
    "a.dir\\x.prt.2", "x/.prt", "caf\xE9.txt", "x.caf\xE9", "x.\xE9", "\xE9.prt.1", "x.\xC3",
    "x.\xC3.prt", "x\xE2\x82.prt", "x.\xE2\x82", "x.pr\xC3\xBC" "f", "x.pr\xC3\xBC" "f.12",
    "x.\xE5\x9B\xBE\xE7\xBA\xB8.2", "x.\xED\xA0\x80", "x.\xED\xBF\xBF", "x.\xED\xA0\x80\xED\xB0\x80",
    "x.\xF0\x9F\x93\x84", "x.\xF0\x9F\x93", "x.\xF4\x90\x80\x80", "x.\xC0\xAE", "x.\xFF*3",
    "x.prt.3*", "x.prt.*", "x.prt.\xEF\xBC\x93", "\x80\x80.\x80", "\xFF\xFE broken.bin",
};
// clang-format on

class ByteRuleChecker {
 public:
  // One name, as narrow bytes: the byte span widens to the text span, and the
  // filters decide on the bytes as on the text.
  void Check(std::string_view bytes) {
    ++checked_;
    const XEBUnicodeString name = XEBUnicodeString::FromNarrow(bytes);
    int text_start = -1, text_length = 0;
    hfs::FindExtensionSpan(name, text_start, text_length);
    int start = -2, length = -2;
    hfs::FindExtensionSpan(bytes, start, length);
    ASSERT_EQ(start < 0, text_start < 0) << Trace(bytes);
    const std::u16string extension = TextExtension(name);
    if (start >= 0) {
      const XEBUnicodeString widened = XEBUnicodeString::FromNarrow(
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
      ASSERT_EQ(widened.Utf16(), extension) << Trace(bytes);
    } else {
      ASSERT_EQ(length, 0) << Trace(bytes);
    }
    for (std::size_t f = 0; f < kFilters.size(); ++f) {
      bool listed_by_text = false;
      for (const std::u16string& text : kFilters[f]) listed_by_text |= text == extension;
      ASSERT_EQ(filters_[f]->Lists(bytes), listed_by_text) << Trace(bytes) << ", filter " << f;
    }
  }

  long checked() const { return checked_; }

 private:
  static std::string Trace(std::string_view bytes) {
    std::string out = "name bytes:";
    for (const char c : bytes) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
      out += hex;
    }
    return out;
  }

  std::vector<XEBListValXEBUnicodeString> lists_ = [] {
    std::vector<XEBListValXEBUnicodeString> lists;
    for (const auto& f : kFilters) lists.push_back(Texts(f));
    return lists;
  }();
  std::vector<std::unique_ptr<hfs::ExtensionFilter>> filters_ = [this] {
    std::vector<std::unique_ptr<hfs::ExtensionFilter>> filters;
    for (const auto& list : lists_) filters.push_back(std::make_unique<hfs::ExtensionFilter>(list));
    return filters;
  }();
  long checked_ = 0;
};

TEST(ExtensionFilterTest, BytesDecideAsTheTextOverTheBenchmarkFolders) {
  ByteRuleChecker checker;
  for (long i = 0; i < hfs_test::kLargestListing; ++i) {
    checker.Check(hfs_test::ListingEntryName(i));
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(checker.checked(), hfs_test::kLargestListing);
}

TEST(ExtensionFilterTest, BytesDecideAsTheTextOverNamesChosenForTheirBytes) {
  ByteRuleChecker checker;
  for (const std::string& name : kByteCases) {
    checker.Check(name);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Each seed of the names fuzzer is read two ways: its bytes as a narrow name,
// and the narrow form of the UTF-16 text the fuzzer makes of it.
TEST(ExtensionFilterTest, BytesDecideAsTheTextOverTheFuzzerSeeds) {
  ByteRuleChecker checker;
  long seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(HFS_NAMES_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    checker.Check(bytes);
    checker.Check(XEBUnicodeString::FromUtf16(units).ConvertToChar());
    if (testing::Test::HasFatalFailure()) return;
    ++seeds;
  }
  EXPECT_GT(seeds, 10);
}

}  // namespace
