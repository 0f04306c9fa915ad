// halvexfs stream: a text and integers packed into a bus message's buffer,
// and a buffer read back value by value.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "Tool.h"
#include "platform/XEBBBMessage.h"
#include "platform/XEBUtf8.h"

namespace halvexfs {

namespace {

std::string ToHex(const char* bytes, int size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(static_cast<std::size_t>(size) * 2);
  for (int i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of hex text; spaces between the pairs are allowed. False when a
// character is no hexadecimal digit or a pair is left incomplete.
bool FromHex(const std::string& hex, std::string& bytes) {
  int high = -1;
  for (const char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c)) && high < 0) continue;
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  return high < 0;
}

// Bytes shown as text when they are UTF-8 without control characters, else
// as hexadecimal.
std::string ShowBytes(const char* bytes, int count) {
  const std::string text(bytes, static_cast<std::size_t>(count));
  bool printable = XEBIsUtf8(text.data(), text.size());
  for (std::size_t i = 0; i < text.size() && printable; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    printable = c >= 0x20 && c != 0x7F;
  }
  return printable ? "\"" + text + "\"" : "hex " + ToHex(bytes, count);
}

// Reads buffer value by value into table; the result of what ended the
// reading, XEB_E_HANDLE_EOF after the last value, and in index the number of
// the value it stopped at.
HRESULT DecodeInto(const char* buffer, int size, Table& table, int& index) {
  XEBBBMessage* message = new XEBBBMessage;
  XEBIBBStreamer_var streamer(message);
  if (message != nullptr) message->Release();
  index = 1;
  if (!streamer) return E_OUTOFMEMORY;
  HRESULT hr = streamer->BeginUnstreaming(buffer, size);
  for (; SUCCEEDED(hr); ++index) {
    int kind = 0;
    hr = streamer->NextValueKind(kind);
    if (FAILED(hr)) break;
    if (kind == XEBBBIntegerValue) {
      int value = 0;
      hr = streamer->UnstreamInteger(value);
      if (SUCCEEDED(hr)) table.Row({Cell::Number(index), "integer", Cell::Number(value)});
    } else {
      const char* bytes = nullptr;
      int count = 0;
      hr = streamer->UnstreamBytes(bytes, count);
      if (SUCCEEDED(hr)) {
        table.Row({Cell::Number(index), "bytes (" + std::to_string(count) + ")",
                   ShowBytes(bytes, count)});
      }
    }
  }
  return hr;
}

// One table in every style: the whole buffer first (when shown), then its
// values; a buffer that is not one of the format is told as a failure after
// the values read before the damage.
void PrintBuffer(Tool& tool, const std::string& command, const char* buffer, int size,
                 bool show_buffer) {
  Table table({"value", "kind", "content"});
  if (show_buffer) {
    table.Row({Cell::None(), "buffer (" + std::to_string(size) + " bytes)", ToHex(buffer, size)});
  }
  int index = 0;
  const HRESULT hr = DecodeInto(buffer, size, table, index);
  table.Print(tool);
  if (hr == XEB_E_HANDLE_EOF) return;
  tool.Report(command, hr,
              index == 1 ? "not a bus message's buffer"
                         : "cannot read value " + std::to_string(index) + " of the buffer");
}

struct StreamOptions {
  std::string text;
  std::vector<int> values;
  std::string decode_hex;
};

}  // namespace

void AddStreamCommands(CLI::App& app, Tool& tool) {
  auto o = std::make_shared<StreamOptions>();
  CLI::App* stream = app.add_subcommand(
      "stream",
      "Pack TEXT and the integers into a bus message's buffer: the buffer as hex, then its "
      "values read back");
  CLI::Option* text_option = stream->add_option("TEXT", o->text, "the text to stream");
  stream->add_option("INT", o->values, "the integers streamed after the text, in order");
  CLI::Option* decode = stream->add_option(
      "--decode", o->decode_hex, "read back a buffer received elsewhere, given as hex, instead");
  text_option->excludes(decode);
  stream->callback([&tool, o, text_option, decode] {
    const std::string &text = o->text, &decode_hex = o->decode_hex;
    const std::vector<int>& values = o->values;
    if (decode->count() > 0) {
      std::string bytes;
      if (!FromHex(decode_hex, bytes)) {
        tool.Fail("stream --decode", "not hexadecimal bytes: " + Quote(decode_hex));
        return;
      }
      PrintBuffer(tool, "stream --decode", bytes.data(), static_cast<int>(bytes.size()), false);
      return;
    }
    if (text_option->count() == 0) {
      tool.Fail("stream", "give TEXT and the integers, or --decode HEX");
      return;
    }
    XEBUnicodeString streamed = Text(text);
    XEBRawCollint list;
    for (const int value : values) list.Append(value);
    int size = 0;
    char* buffer = nullptr;
    const HRESULT hr = HalvexFileServices::StreamString(streamed, list, size, buffer);
    if (buffer != nullptr) {
      PrintBuffer(tool, "stream", buffer, size, true);
      XEBBBReleaseBuffer(buffer);
    }
    tool.Report("stream", hr, "cannot stream " + Quote(text));
  });
}

}  // namespace halvexfs
