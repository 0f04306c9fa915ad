// StreamString: a text and a list of integers, written into the buffer of a
// bus message in a fixed order and handed to the caller.
#include <cstddef>

#include "HalvexFileServices.h"
#include "platform/XEBBBMessage.h"
#include "streaming/TextBuffer.h"

namespace {

// The message StreamString writes into: a bus message with nothing of its own.
class StreamStringMessage final : public XEBBBMessage {
 public:
  StreamStringMessage() = default;
  ~StreamStringMessage() override {}
};

}  // namespace

HRESULT HalvexFileServices::StreamString(XEBUnicodeString& text, XEBRawCollint& values, int& size,
                                         char*& buffer) {
  const int length = text.GetLengthInChar();
  if (length <= 0) return E_INVALIDARG;

  HRESULT result = E_OUTOFMEMORY;
  // XEBBaseUnknown's operator new: null, and nothing constructed, when no
  // storage is obtained.
  StreamStringMessage* message = new StreamStringMessage;
  {
    XEBIBBStreamer_var streamer(message);
    if (streamer) {
      streamer->BeginStreaming();
      result = streamer->StreamInteger(2);

      char* text_buffer = nullptr;
      if (SUCCEEDED(result)) {
        std::size_t text_buffer_size = 0;
        if (hfs::TextBufferSize(length, text_buffer_size))
          text_buffer = XEBBBAllocateBuffer(text_buffer_size);
        if (text_buffer == nullptr) result = E_OUTOFMEMORY;
      }
      if (SUCCEEDED(result)) {
        std::size_t count = 0;
        text.ConvertToUTF8(text_buffer, &count);
        result = streamer->StreamInteger(static_cast<int>(count));
        if (SUCCEEDED(result)) result = streamer->StreamBytes(text_buffer, static_cast<int>(count));
      }
      if (text_buffer != nullptr) XEBBBReleaseBuffer(text_buffer);

      for (int i = 1; i <= values.Size(); ++i) {
        if (SUCCEEDED(result)) result = streamer->StreamInteger(values[i]);
      }
      buffer = streamer->EndStreaming(&size);
    }
    // The message's own reference first; the handle gives up its reference as
    // it goes, and the last one destroys the message.
    if (message != nullptr) message->Release();
  }
  return result;
}
