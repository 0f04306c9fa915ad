#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "HalvexFileServices.h"
#include "streaming/TextBuffer.h"
#include "support/BusDecode.h"
#include "support/BusFaults.h"

namespace {

using Values = std::vector<std::string>;

char kUntouched = 'u';

// One call with sentinels in the out-parameters, and what came back.
struct Call {
  HRESULT result = S_OK;
  int size = -7;
  char* buffer = &kUntouched;
  hfs_test::Decoded decoded;
  bool touched() const { return buffer != &kUntouched || size != -7; }
};

class StreamStringTest : public ::testing::Test {
 protected:
  hfs_test::BusFaults bus;
  hfs_test::ComponentFaults components;

  // Each call makes one message and destroys it exactly once, whatever path
  // it took.
  void TearDown() override {
    EXPECT_EQ(components.freed, components.allocated);
    EXPECT_EQ(components.freed_unknown, 0);
  }

  // The call with the faults in place; the decoding and the giving back of
  // the buffer without them.
  Call Stream(XEBUnicodeString text, XEBRawCollint values) {
    Call call;
    call.result = HalvexFileServices::StreamString(text, values, call.size, call.buffer);
    bus.active = components.active = false;
    if (call.buffer != &kUntouched) {
      call.decoded = hfs_test::Decode(call.buffer, call.size);
      XEBBBReleaseBuffer(call.buffer);
    }
    bus.active = components.active = true;
    return call;
  }
};

TEST_F(StreamStringTest, TheWorkedExampleDecodesBackInItsOrder) {
  const Call call = Stream(XEBUnicodeString("abc"), {7, -1});
  EXPECT_EQ(call.result, S_OK);
  EXPECT_EQ(call.decoded.values, (Values{"2", "3", "'abc'", "7", "-1"}));
  EXPECT_EQ(call.decoded.end, XEB_E_HANDLE_EOF);  // nothing after -1, not even a count
  EXPECT_EQ(call.size, 29);
  EXPECT_EQ(components.allocated, 1);
  // The text buffer (4 x 3 + 1 bytes) is given back before the integers go in.
  EXPECT_EQ(bus.log, (Values{"streamer", "value 5", "buffer 13", "value 5", "value 8", "release",
                             "value 5", "value 5", "free streamer"}));
}

TEST_F(StreamStringTest, TextsAndListsStreamAsTheyAre) {
  struct Case {
    const char* name;
    XEBUnicodeString text;
    XEBRawCollint values;
    Values expected;
  };
  const Case cases[] = {
      {"no integers", XEBUnicodeString("plan"), {}, {"2", "4", "'plan'"}},
      // Five characters, seven bytes: the count is the byte count.
      {"outside ASCII",
       XEBUnicodeString("Gr\xC3\xB6\xC3\x9F"
                        "e"),
       {1},
       {"2", "7",
        "'Gr\xC3\xB6\xC3\x9F"
        "e'",
        "1"}},
      {"a pair of surrogates",
       XEBUnicodeString::FromUtf16(u"\U0001D11E"),
       {},
       {"2", "4", "'\xF0\x9D\x84\x9E'"}},
      {"a lone surrogate",
       XEBUnicodeString::FromUtf16(u"a\xD800"),
       {},
       {"2", "4", "'a\xEF\xBF\xBD'"}},
      {"negative integers",
       XEBUnicodeString("x"),
       {-5, INT_MIN, 0, INT_MAX},
       {"2", "1", "'x'", "-5", std::to_string(INT_MIN), "0", std::to_string(INT_MAX)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Call call = Stream(c.text, c.values);
    EXPECT_EQ(call.result, S_OK);
    EXPECT_EQ(call.decoded.values, c.expected);
    EXPECT_EQ(call.decoded.end, XEB_E_HANDLE_EOF);
  }
}

TEST_F(StreamStringTest, AnEmptyTextIsRefusedBeforeAnythingIsMade) {
  const Call call = Stream(XEBUnicodeString(""), {1, 2});
  EXPECT_EQ(call.result, E_INVALIDARG);
  EXPECT_FALSE(call.touched());
  EXPECT_EQ(components.allocated, 0);
  EXPECT_TRUE(bus.log.empty());
}

// Each row one fault of the platform: what StreamString answers, and what
// the handed-over buffer holds. Value N is the Nth write: 1 the 2, 2 the
// count, 3 the bytes, 4 on the integers.
TEST_F(StreamStringTest, FaultsEndTheWritingAndTheBufferIsStillHandedOver) {
  struct Case {
    const char* name;
    bool refuse_message, refuse_streamer, refuse_buffer;
    int fail_value;
    HRESULT result;
    bool handed_over;
    Values written;
    int writes_tried;
  };
  const HRESULT failure = bus.failure;
  const Case cases[] = {
      {"no message", true, false, false, 0, E_OUTOFMEMORY, false, {}, 0},
      {"no streamer", false, true, false, 0, E_OUTOFMEMORY, false, {}, 0},
      {"no text buffer", false, false, true, 0, E_OUTOFMEMORY, true, {"2"}, 1},
      {"the 2 fails", false, false, false, 1, failure, true, {}, 1},
      {"the count fails", false, false, false, 2, failure, true, {"2"}, 2},
      {"the bytes fail", false, false, false, 3, failure, true, {"2", "3"}, 3},
      {"the third of five integers fails",
       false,
       false,
       false,
       6,
       failure,
       true,
       {"2", "3", "'abc'", "10", "20"},
       6},
      {"the last integer fails",
       false,
       false,
       false,
       8,
       failure,
       true,
       {"2", "3", "'abc'", "10", "20", "30", "40"},
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    components.refuse = c.refuse_message;
    bus.refuse_streamer = c.refuse_streamer;
    bus.refuse_buffer = c.refuse_buffer;
    bus.fail_value = c.fail_value;
    bus.values = 0;
    bus.log.clear();
    const Call call = Stream(XEBUnicodeString("abc"), {10, 20, 30, 40, 50});
    EXPECT_EQ(call.result, c.result);
    EXPECT_EQ(call.touched(), c.handed_over);
    EXPECT_EQ(call.decoded.values, c.written);
    if (c.handed_over) {
      EXPECT_EQ(call.decoded.end, XEB_E_HANDLE_EOF);
    }
    EXPECT_EQ(bus.values, c.writes_tried);  // no write after the failing one
  }
}

TEST_F(StreamStringTest, NoTextBufferIsMadeWhenTheFirstWriteFails) {
  bus.fail_value = 1;
  const Call call = Stream(XEBUnicodeString("abc"), {1});
  EXPECT_EQ(call.result, bus.failure);
  EXPECT_EQ(bus.log, (Values{"streamer", "value 5", "free streamer"}));
}

TEST(StreamStringThreadsTest, ConcurrentCallsEachStreamTheirOwnValues) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 200; ++i) {
        XEBUnicodeString text(("thread" + std::to_string(t)).c_str());
        XEBRawCollint values{t, i};
        int size = 0;
        char* buffer = nullptr;
        if (HalvexFileServices::StreamString(text, values, size, buffer) != S_OK)
          ++wrong[static_cast<std::size_t>(t)];
        const hfs_test::Decoded decoded = hfs_test::Decode(buffer, size);
        XEBBBReleaseBuffer(buffer);
        const Values expected{"2", "7", "'thread" + std::to_string(t) + "'", std::to_string(t),
                              std::to_string(i)};
        if (decoded.values != expected) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

// 4 x length + 1 must fit an int; a text of 536,870,912 characters (1 GiB of
// UTF-16) would wrap it, so the size is tried at its edges here.
TEST(TextBufferSizeTest, RefusesALengthWhoseSizeWouldNotFitAnInt) {
  struct Case {
    int length;
    bool fits;
    std::size_t size;
  };
  const Case cases[] = {
      {1, true, 5},          {3, true, 13},           {536870911, true, 2147483645u},
      {536870912, false, 0}, {INT_MAX / 2, false, 0}, {INT_MAX, false, 0},
      {-1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::size_t size = 0;
    EXPECT_EQ(hfs::TextBufferSize(c.length, size), c.fits);
    EXPECT_EQ(size, c.size);
  }
}

}  // namespace
