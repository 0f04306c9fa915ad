// Fuzzes the reading of a bus message's buffer with arbitrary bytes. Aborts,
// naming the rule, when the reader breaks one:
// - every value it hands out lies inside the input;
// - writing the values it read gives back exactly the bytes it consumed (the
//   format has one spelling of each value, so nothing is skipped or invented);
// - it stops at the end (XEB_E_HANDLE_EOF) only after a whole value, and
//   otherwise refuses the rest as XEB_E_INVALID_DATA;
// - a message's streamer, reading the same input, agrees value for value.
// AddressSanitizer catches any read past the input, which libFuzzer hands over
// in a block of exactly its size.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BusFormat.h"
#include "platform/XEBBBMessage.h"

namespace {

void Require(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", rule);
  std::abort();
}

struct Value {
  int kind;
  int integer;
  const char* bytes;
  int count;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) return 0;
  const char* input = reinterpret_cast<const char*>(data);

  xeb::bus::Reader reader;
  std::vector<Value> values;
  std::vector<char> rewritten;
  HRESULT end = reader.Begin(input, size);
  if (SUCCEEDED(end)) rewritten.push_back(static_cast<char>(xeb::bus::kFormatVersion));
  while (SUCCEEDED(end)) {
    int kind = 0;
    end = reader.NextKind(kind);
    if (FAILED(end)) break;
    Value value{kind, 0, nullptr, 0};
    if (kind == XEBBBIntegerValue) {
      int mismatch = 0;
      const char* none = nullptr;
      Require(reader.ReadBytes(none, mismatch) == XEB_E_DATATYPE_MISMATCH,
              "an integer is not read as bytes");
      end = reader.ReadInteger(value.integer);
      Require(end == S_OK, "a value whose kind was told can be read");
      const std::size_t at = rewritten.size();
      rewritten.resize(at + xeb::bus::kIntegerSize);
      xeb::bus::PutInteger(rewritten.data() + at, value.integer);
    } else {
      Require(kind == XEBBBBytesValue, "a value is an integer or bytes");
      end = reader.ReadBytes(value.bytes, value.count);
      Require(end == S_OK, "a value whose kind was told can be read");
      Require(value.count >= 0, "a count is never negative");
      Require(value.bytes >= input && value.bytes + value.count <= input + size,
              "bytes lie inside the input");
      const std::size_t at = rewritten.size();
      rewritten.resize(at + xeb::bus::kBytesHeaderSize + static_cast<std::size_t>(value.count));
      xeb::bus::PutBytes(rewritten.data() + at, value.bytes, value.count);
    }
    values.push_back(value);
  }
  Require(end == XEB_E_HANDLE_EOF || end == XEB_E_INVALID_DATA,
          "reading ends at the end or at damage");
  Require(rewritten.size() <= size, "no more is read than was given");
  Require(rewritten.empty() || std::memcmp(rewritten.data(), input, rewritten.size()) == 0,
          "the values read are spelled as the input spells them");
  Require((end == XEB_E_HANDLE_EOF) == (rewritten.size() == size && size > 0),
          "the end is reached exactly when every byte was consumed");

  // The platform's streamer reads the same.
  XEBBBMessage* message = new XEBBBMessage;
  XEBIBBStreamer_var streamer(message);
  if (message != nullptr) message->Release();
  Require(static_cast<bool>(streamer), "a message offers its streamer");
  HRESULT hr = streamer->BeginUnstreaming(input, static_cast<int>(size));
  std::size_t index = 0;
  while (SUCCEEDED(hr)) {
    int kind = 0;
    hr = streamer->NextValueKind(kind);
    if (FAILED(hr)) break;
    Require(index < values.size() && kind == values[index].kind,
            "the streamer sees the same kinds");
    if (kind == XEBBBIntegerValue) {
      int integer = 0;
      hr = streamer->UnstreamInteger(integer);
      Require(hr == S_OK && integer == values[index].integer,
              "the streamer reads the same integer");
    } else {
      const char* bytes = nullptr;
      int count = 0;
      hr = streamer->UnstreamBytes(bytes, count);
      Require(hr == S_OK && bytes == values[index].bytes && count == values[index].count,
              "the streamer reads the same bytes");
    }
    ++index;
  }
  Require(index == values.size() && (size == 0 || hr == end),
          "the streamer stops where the reader stops");
  return 0;
}
