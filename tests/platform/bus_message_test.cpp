/*
 * Checks the byte format that a message's streamer writes and reads, and the lifetime of the
 * message behind it. Writing runs from BeginStreaming through the value calls to EndStreaming,
 * which hands the buffer to the caller; reading runs from BeginUnstreaming, over a buffer the
 * caller keeps, to EndUnstreaming. Value calls outside their phase are refused. Streamer and
 * message share one reference count and one identity, so a handle on the streamer keeps the
 * message alive. The storage tests make chosen requests fail through BusFaults and
 * ComponentFaults, then compare what was logged or counted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/XEBBBMessage.h"
#include "platform/XEBBusSeam.h"
#include "support/BusDecode.h"
#include "support/BusFaults.h"

namespace {

// Takes ints so that a value above 127, such as 0xff, can stand in a braced list: as a char it
// would be a narrowing error where char is signed. The cast keeps the low eight bits.
std::vector<char> Bytes(std::initializer_list<int> bytes) {
  std::vector<char> out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// A streamer on a message of its own, with the message's reference given to
// the handle.
struct Streamer {
  // The handle takes its reference before Release gives up the one from new; in the other order
  // the count would reach zero and the message would be gone.
  Streamer() : message(new XEBBBMessage), streamer(message) { message->Release(); }
  // Declared before streamer because members are initialized in declaration order, and streamer is
  // built from this pointer. It owns nothing and is good only while the handle lives.
  XEBBBMessage* message;
  XEBIBBStreamer_var streamer;
  XEBIBBStreamer* operator->() const { return streamer.get(); }
};

// The finished buffer, copied, and given back.
std::vector<char> Finish(XEBIBBStreamer* streamer) {
  int size = -1;
  // Ends the writing phase and passes ownership of the buffer to this function, so the bytes must
  // be copied out before the release. Outside the phase it gives null and size 0, which makes an
  // empty vector here.
  char* buffer = streamer->EndStreaming(&size);
  std::vector<char> bytes(buffer, buffer + size);
  XEBBBReleaseBuffer(buffer);
  return bytes;
}

TEST(BusMessageTest, ValuesAreLaidOutAsDocumented) {
  Streamer s;
  ASSERT_TRUE(s.streamer);
  EXPECT_EQ(s->BeginStreaming(), S_OK);
  EXPECT_EQ(s->StreamInteger(2), S_OK);
  EXPECT_EQ(s->StreamInteger(-1), S_OK);
  EXPECT_EQ(s->StreamBytes("ab", 2), S_OK);
  EXPECT_EQ(s->StreamInteger(INT_MIN), S_OK);
  EXPECT_EQ(s->StreamInteger(0x12345678), S_OK);
  // A null pointer is accepted only with a count of 0; the value still takes five bytes, its tag
  // and a zero count.
  EXPECT_EQ(s->StreamBytes(nullptr, 0), S_OK);
  EXPECT_EQ(Finish(s.streamer.get()),
            Bytes({0x01,                                    // format version
                   0x01, 0x02, 0x00, 0x00, 0x00,            // 2
                   0x01, 0xff, 0xff, 0xff, 0xff,            // -1
                   0x02, 0x02, 0x00, 0x00, 0x00, 'a', 'b',  // "ab"
                   0x01, 0x00, 0x00, 0x00, 0x80,            // INT_MIN
                   0x01, 0x78, 0x56, 0x34, 0x12,            // least significant first
                   0x02, 0x00, 0x00, 0x00, 0x00}));         // no bytes
}

TEST(BusMessageTest, AStreamWithNoValuesHoldsItsVersion) {
  Streamer s;
  s->BeginStreaming();
  EXPECT_EQ(Finish(s.streamer.get()), Bytes({0x01}));
}

TEST(BusMessageTest, WhatIsWrittenReadsBackValueByValue) {
  Streamer s;
  s->BeginStreaming();
  const std::string big(100000, 'x');  // several growths of the buffer
  s->StreamInteger(INT_MAX);
  s->StreamBytes(big.data(), static_cast<int>(big.size()));
  s->StreamInteger(INT_MIN);
  // The count is passed, not found by a terminator, so the zero byte is part of the value. The
  // expected text is likewise built with its length, 4: quote, zero, z, quote.
  s->StreamBytes("\0z", 2);
  const std::vector<char> bytes = Finish(s.streamer.get());
  const hfs_test::Decoded decoded = hfs_test::Decode(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_EQ(decoded.end, XEB_E_HANDLE_EOF);
  EXPECT_EQ(decoded.values,
            (std::vector<std::string>{std::to_string(INT_MAX), "'" + big + "'",
                                      std::to_string(INT_MIN), std::string("'\0z'", 4)}));
}

// Each row a buffer that is not what it claims: the values read before the
// damage, then the refusal. The buffer lies in a block of exactly its size,
// so a read past its end is caught by AddressSanitizer.
TEST(BusMessageTest, DamagedBuffersAreRefusedWithoutReadingPastTheirEnd) {
  struct Case {
    const char* name;
    std::vector<char> buffer;
    // The values as Decode renders them: integers in decimal, bytes between single quotes.
    std::vector<std::string> values;
    HRESULT end;
  };
  // A good end, XEB_E_HANDLE_EOF, comes only where a value or the version byte has just ended. The
  // two largest counts have the top bit set: taken as a signed int, they would be negative and
  // pass a plain "count <= bytes left" test.
  const Case cases[] = {
      {"empty", {}, {}, XEB_E_INVALID_DATA},
      {"another version", Bytes({0x02, 0x01, 7, 0, 0, 0}), {}, XEB_E_INVALID_DATA},
      {"version alone", Bytes({0x01}), {}, XEB_E_HANDLE_EOF},
      {"unknown tag", Bytes({0x01, 0x01, 7, 0, 0, 0, 0x03, 1, 0, 0, 0}), {"7"}, XEB_E_INVALID_DATA},
      {"tag alone", Bytes({0x01, 0x01}), {}, XEB_E_INVALID_DATA},
      {"integer cut short", Bytes({0x01, 0x01, 7, 0, 0}), {}, XEB_E_INVALID_DATA},
      {"count cut short", Bytes({0x01, 0x02, 1, 0}), {}, XEB_E_INVALID_DATA},
      {"bytes cut short", Bytes({0x01, 0x02, 3, 0, 0, 0, 'a', 'b'}), {}, XEB_E_INVALID_DATA},
      {"count past the end by one", Bytes({0x01, 0x02, 2, 0, 0, 0, 'a'}), {}, XEB_E_INVALID_DATA},
      {"count of 2^31", Bytes({0x01, 0x02, 0, 0, 0, 0x80, 'a'}), {}, XEB_E_INVALID_DATA},
      {"count of 2^32 - 1", Bytes({0x01, 0x02, 0xff, 0xff, 0xff, 0xff}), {}, XEB_E_INVALID_DATA},
      {"exactly full",
       Bytes({0x01, 0x02, 1, 0, 0, 0, 'a', 0x01, 0xfe, 0xff, 0xff, 0xff}),
       {"'a'", "-2"},
       XEB_E_HANDLE_EOF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty row still gets a block of one byte, so Decode is given a real pointer with size 0
    // and the refusal is about the missing version, not about a null argument.
    std::unique_ptr<char[]> exact(new char[c.buffer.size() + (c.buffer.empty() ? 1 : 0)]);
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (!c.buffer.empty()) std::memcpy(exact.get(), c.buffer.data(), c.buffer.size());
    const hfs_test::Decoded decoded =
        hfs_test::Decode(exact.get(), static_cast<int>(c.buffer.size()));
    EXPECT_EQ(decoded.values, c.values);
    EXPECT_EQ(decoded.end, c.end);
  }
}

TEST(BusMessageTest, EveryCutOfAGoodBufferReadsOnlyWholeValues) {
  Streamer s;
  s->BeginStreaming();
  s->StreamInteger(7);
  s->StreamBytes("abc", 3);
  s->StreamInteger(-1);
  const std::vector<char> whole = Finish(s.streamer.get());
  // Offsets just past each value: the version byte and 5 for the integer make 6, then 1 + 4 + 3
  // for "abc" makes 14, then 5 more makes 19.
  const std::vector<std::size_t> value_ends = {6, 14, 19};
  for (std::size_t cut = 1; cut <= whole.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    std::vector<char> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    const hfs_test::Decoded decoded = hfs_test::Decode(part.data(), static_cast<int>(cut));
    std::size_t whole_values = 0;
    while (whole_values < value_ends.size() && value_ends[whole_values] <= cut) ++whole_values;
    EXPECT_EQ(decoded.values.size(), whole_values);
    // A cut at 6 gives one value and a regular end; a cut at 7 gives the same one value, but the
    // lone tag after it makes the data invalid. A cut at 1 leaves the version alone, which is a
    // complete stream.
    const bool on_a_boundary =
        cut == 1 || (whole_values > 0 && value_ends[whole_values - 1] == cut);
    EXPECT_EQ(decoded.end, on_a_boundary ? XEB_E_HANDLE_EOF : XEB_E_INVALID_DATA);
  }
}

// A mismatch must neither move the read position nor touch the outputs, so a caller can try the
// other kind next. The preset null and 5 would show a stray write.
TEST(BusMessageTest, AReadOfTheWrongKindLeavesTheValueToBeRead) {
  // The version is at 0, the integer at 1 to 5, the second tag at 6, its count at 7 to 10 and 'q'
  // at 11, which is the offset expected of the returned pointer below.
  const std::vector<char> buffer = Bytes({0x01, 0x01, 9, 0, 0, 0, 0x02, 1, 0, 0, 0, 'q'});
  Streamer s;
  ASSERT_EQ(s->BeginUnstreaming(buffer.data(), static_cast<int>(buffer.size())), S_OK);
  const char* bytes = nullptr;
  int count = 5;
  EXPECT_EQ(s->UnstreamBytes(bytes, count), XEB_E_DATATYPE_MISMATCH);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(count, 5);
  int value = 0;
  EXPECT_EQ(s->UnstreamInteger(value), S_OK);
  EXPECT_EQ(value, 9);
  // S_FALSE tells that values were left unread, yet the reading phase is over all the same, so the
  // next read is refused.
  EXPECT_EQ(s->EndUnstreaming(), S_FALSE);  // the bytes were left
  EXPECT_EQ(s->UnstreamBytes(bytes, count), E_UNEXPECTED);

  ASSERT_EQ(s->BeginUnstreaming(buffer.data(), static_cast<int>(buffer.size())), S_OK);
  EXPECT_EQ(s->UnstreamInteger(value), S_OK);
  EXPECT_EQ(s->UnstreamInteger(value), XEB_E_DATATYPE_MISMATCH);
  EXPECT_EQ(s->UnstreamBytes(bytes, count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(bytes, buffer.data() + 11);  // inside the caller's buffer
  EXPECT_EQ(s->UnstreamInteger(value), XEB_E_HANDLE_EOF);
  EXPECT_EQ(s->EndUnstreaming(), S_OK);
}

TEST(BusMessageTest, OperationsOutsideTheirPhaseAreRefused) {
  Streamer s;
  int value = 0, kind = 0, size = -1;
  EXPECT_EQ(s->StreamInteger(1), E_UNEXPECTED);
  EXPECT_EQ(s->StreamBytes("a", 1), E_UNEXPECTED);
  EXPECT_EQ(s->UnstreamInteger(value), E_UNEXPECTED);
  EXPECT_EQ(s->NextValueKind(kind), E_UNEXPECTED);
  EXPECT_EQ(s->EndUnstreaming(), E_UNEXPECTED);
  EXPECT_EQ(s->EndStreaming(&size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(s->BeginUnstreaming(nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(s->BeginUnstreaming("\x01", -1), E_INVALIDARG);

  s->BeginStreaming();
  EXPECT_EQ(s->UnstreamInteger(value), E_UNEXPECTED);  // writing, not reading
  // A bad argument is refused without ending the phase: Finish still gets a buffer, holding just
  // the version.
  EXPECT_EQ(s->StreamBytes("a", -1), E_INVALIDARG);
  EXPECT_EQ(s->StreamBytes(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(Finish(s.streamer.get()), Bytes({0x01}));  // the refused writes left nothing
  EXPECT_EQ(s->StreamInteger(1), E_UNEXPECTED);        // the buffer was handed over
}

TEST(BusMessageTest, ABufferNotHandedOverIsDroppedWithItsMessage) {
  // Nothing to look at but the sanitizer's leak check: a second begin and the
  // message's end both give back what was being written.
  Streamer s;
  s->BeginStreaming();
  s->StreamInteger(1);
  s->BeginStreaming();
  s->StreamInteger(2);
  EXPECT_EQ(Finish(s.streamer.get()), Bytes({0x01, 0x01, 2, 0, 0, 0}));
  s->BeginStreaming();
  s->StreamInteger(3);
}

// A message that counts its destructions.
class CountedMessage : public XEBBBMessage {
 public:
  // Keeps a reference to the caller's counter, which must therefore outlive the message.
  explicit CountedMessage(int& destroyed) : destroyed_(destroyed) {}
  ~CountedMessage() override { ++destroyed_; }

 private:
  int& destroyed_;
};

TEST(BusMessageTest, TheStreamerHoldsItsMessageAndTheLastReferenceDestroysItOnce) {
  int destroyed = 0;
  auto* message = new CountedMessage(destroyed);
  {
    XEBIBBStreamer_var streamer(message);
    ASSERT_TRUE(streamer);
    XEBIBBStreamer_var copy = streamer;
    // new gives one reference and each handle adds one, so the count falls from 3 to 2. From here
    // on message is borrowed from the handles and dangles once they close.
    EXPECT_EQ(message->Release(), 2u);  // the two handles' references remain
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(streamer->AddRef(), 3u);  // the streamer's count is the message's
    EXPECT_EQ(streamer->Release(), 2u);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(BusMessageTest, TheStreamerIsFoundByIdentifierAndByNameAndSharesTheMessagesIdentity) {
  auto* message = new XEBBBMessage;
  void* by_id = nullptr;
  void* by_name = nullptr;
  ASSERT_EQ(message->QueryInterface(IID_XEBIBBStreamer, &by_id), S_OK);
  ASSERT_EQ(message->QueryInterface("XEBIBBStreamer", &by_name), S_OK);
  EXPECT_EQ(by_id, by_name);
  auto* streamer = static_cast<XEBIBBStreamer*>(by_id);
  EXPECT_EQ(streamer->IsEqual(message), 1);
  EXPECT_EQ(message->IsEqual(streamer), 1);
  void* back = nullptr;
  ASSERT_EQ(streamer->QueryInterface(IID_XEBBaseUnknown, &back), S_OK);
  // The message is converted to the base type first because a void pointer compares by address,
  // and a base part need not lie at the address of the whole object.
  EXPECT_EQ(back, static_cast<XEBBaseUnknown*>(message));
  EXPECT_EQ(streamer->IsA("XEBBBMessage"), 1);
  EXPECT_EQ(message->IsA("XEBBBMessage"), 1);
  EXPECT_EQ(message->IsA("XEBBaseUnknown"), 0);
  EXPECT_EQ(message->IsAKindOf("XEBBaseUnknown"), 1);
  // Being found by a query is not being a base: the type questions follow the chain of classes,
  // and the streamer interface is not in it.
  EXPECT_EQ(message->IsAKindOf("XEBIBBStreamer"), 0);
  // Three references from the queries, one from new.
  EXPECT_EQ(streamer->Release(), 3u);
  static_cast<XEBBaseUnknown*>(back)->Release();
  static_cast<XEBBaseUnknown*>(by_name)->Release();
  EXPECT_EQ(message->Release(), 0u);
}

TEST(BusMessageTest, AMessageWithoutStreamerStorageOffersNoStreamer) {
  hfs_test::BusFaults bus;
  bus.refuse_streamer = true;
  auto* message = new XEBBBMessage;
  ASSERT_NE(message, nullptr);
  XEBIBBStreamer_var streamer(message);
  EXPECT_FALSE(streamer);
  // Preset to something not null, so that the null below proves the failed query cleared it.
  void* found = &bus;
  EXPECT_EQ(message->QueryInterface("XEBIBBStreamer", &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(message->Release(), 0u);
  // The handle and the query both asked for a streamer, yet storage was requested just once.
  EXPECT_EQ(bus.log, std::vector<std::string>{"streamer"});  // nothing to free
  EXPECT_FALSE(XEBIBBStreamer_var(nullptr));
}

TEST(BusMessageTest, AMessageWithoutStorageIsNotMade) {
  hfs_test::ComponentFaults components;
  components.refuse = true;
  // When an allocation function that does not throw returns null, the language skips the
  // constructor and the new expression itself is null.
  EXPECT_EQ(new XEBBBMessage, nullptr);
  components.refuse = false;
  auto* message = new XEBBBMessage;
  message->Release();
  EXPECT_EQ(components.allocated, 1);
  EXPECT_EQ(components.freed, 1);
  EXPECT_EQ(components.freed_unknown, 0);
}

TEST(BusMessageTest, AWriteThatGetsNoRoomFailsWithTheBussCodeAndWritesNothing) {
  hfs_test::BusFaults bus;
  bus.fail_value = 2;
  Streamer s;
  s->BeginStreaming();
  EXPECT_EQ(s->StreamInteger(1), S_OK);
  // The second value is the one that fails. Its request is logged as 8 bytes, 1 for the tag, 4 for
  // the count and 3 for the data, but none reach the buffer, and writing can go on after it.
  EXPECT_EQ(s->StreamBytes("xyz", 3), bus.failure);
  EXPECT_EQ(s->StreamInteger(3), S_OK);
  EXPECT_EQ(bus.log, (std::vector<std::string>{"streamer", "value 5", "value 8", "value 5"}));
  EXPECT_EQ(Finish(s.streamer.get()), Bytes({0x01, 0x01, 1, 0, 0, 0, 0x01, 3, 0, 0, 0}));
}

TEST(BusMessageTest, ABufferNeverPassesTheLargestIntInSize) {
  // The refusal comes before any storage is touched.
  xeb::BusBuffer full;
  // Four below the limit, so 5 more would pass INT_MAX by exactly one. The buffer claims this size
  // with no storage behind it, so Extend has to refuse from the numbers alone.
  full.size = static_cast<std::size_t>(INT_MAX) - 4;
  full.capacity = full.size;
  char* room = nullptr;
  EXPECT_EQ(xeb::Default<xeb::Bus>().Extend(full, 5, room), E_OUTOFMEMORY);
  EXPECT_EQ(room, nullptr);
  EXPECT_EQ(full.size, static_cast<std::size_t>(INT_MAX) - 4);
  EXPECT_EQ(full.data, nullptr);
}

TEST(BusMessageTest, ABlockOfTheBusIsGivenBackWithTheOneReleaseFunction) {
  hfs_test::BusFaults bus;
  char* block = XEBBBAllocateBuffer(16);
  ASSERT_NE(block, nullptr);
  std::memset(block, 'x', 16);
  XEBBBReleaseBuffer(block);
  XEBBBReleaseBuffer(nullptr);
  // Releasing null leaves no entry in the log.
  EXPECT_EQ(bus.log, (std::vector<std::string>{"buffer 16", "release"}));
  bus.refuse_buffer = true;
  EXPECT_EQ(XEBBBAllocateBuffer(16), nullptr);
}

}  // namespace
