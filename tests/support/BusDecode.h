// Reads a bus message's buffer back with a streamer's reading side, value by
// value: integers as their decimal text, bytes between quotes.
#pragma once

#include <string>
#include <vector>

#include "platform/XEBBBMessage.h"

namespace hfs_test {

struct Decoded {
  std::vector<std::string> values;
  HRESULT end = S_OK;  // what stopped the reading: XEB_E_HANDLE_EOF after the last value
};

inline Decoded Decode(const char* buffer, int size) {
  Decoded decoded;
  XEBBBMessage* message = new XEBBBMessage;
  {
    XEBIBBStreamer_var streamer(message);
    message->Release();
    if (!streamer) {
      decoded.end = E_OUTOFMEMORY;
      return decoded;
    }
    decoded.end = streamer->BeginUnstreaming(buffer, size);
    while (SUCCEEDED(decoded.end)) {
      int kind = 0;
      decoded.end = streamer->NextValueKind(kind);
      if (FAILED(decoded.end)) break;
      if (kind == XEBBBIntegerValue) {
        int value = 0;
        decoded.end = streamer->UnstreamInteger(value);
        if (SUCCEEDED(decoded.end)) decoded.values.push_back(std::to_string(value));
      } else {
        const char* bytes = nullptr;
        int count = -1;
        decoded.end = streamer->UnstreamBytes(bytes, count);
        if (SUCCEEDED(decoded.end))
          decoded.values.push_back("'" + std::string(bytes, static_cast<std::size_t>(count)) + "'");
      }
    }
  }
  return decoded;
}

}  // namespace hfs_test
