// The message bus: a message, its streamer, and the bytes of the buffer a
// streamer makes.
//
// A bus message (XEBBBMessage) is a component (XEBBaseUnknown.h) that offers
// one interface of its own, its streamer (XEBIBBStreamer: IID_XEBIBBStreamer,
// or by name "XEBIBBStreamer"). The streamer writes values into a new buffer
// and hands the finished buffer over, or reads the values of a buffer received
// from elsewhere, each read checked against the buffer's end. The streamer's
// references, interfaces and type are its message's: a handle on the
// streamer keeps the message alive.
//
//   XEBBBMessage* message = new XEBBBMessage;    // null when memory runs out
//   XEBIBBStreamer_var streamer(message);        // holds nothing then
//   if (streamer) {
//     streamer->BeginStreaming();
//     streamer->StreamInteger(7);
//     int size = 0;
//     char* buffer = streamer->EndStreaming(&size);   // the caller's now
//     ...
//     XEBBBReleaseBuffer(buffer);
//   }
//   if (message != nullptr) message->Release();
//
// Bytes of a buffer, format version 1
//
//   byte 0     the format version, 0x01
//   then       each value in the order written: a tag byte, then its payload
//     integer  0x01, then the int in 4 bytes, two's complement
//     bytes    0x02, then the count in 4 bytes (0 to 2^31 - 1), then the count
//              bytes as given
//   the end    the end of the buffer; nothing marks it, and the number of
//              values is not stored
//
// Numbers are little-endian (least significant byte first) on every platform:
// they are written and read byte by byte, so the host's byte order never
// shows. A buffer holds at most 2^31 - 1 bytes, since its length is an int.
// Example, the integers 2 and -1, then the bytes "ab" (18 bytes):
//
//   01  01 02 00 00 00  01 ff ff ff ff  02 02 00 00 00 61 62
//
// A reader refuses a buffer that is empty or of another version, a value with
// an unknown tag and a value that runs past the end (XEB_E_INVALID_DATA); it
// never reads a byte past the size it was given.
//
// Giving a buffer back: every buffer the bus hands out (EndStreaming,
// XEBBBAllocateBuffer) is given back with XEBBBReleaseBuffer and nothing else.
// The platform made it and frees it itself, so this is right on every target,
// also when the caller was built with another C runtime than the platform
// (on Windows each runtime has a heap of its own, and free() of the caller's
// runtime must never see the platform's blocks).
#pragma once

#include <cstddef>

#include "platform/XEBBaseUnknown.h"
#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"

// The identifier of the streamer interface.
XEBPLATFORM_API extern const XEBIID IID_XEBIBBStreamer;

// The kinds of value a buffer holds, as NextValueKind tells them; each is
// also the value's tag byte.
enum XEBBBValueKind {
  XEBBBIntegerValue = 1,
  XEBBBBytesValue = 2,
};

// The streamer of a bus message. It is idle, writing (BeginStreaming to
// EndStreaming) or reading (BeginUnstreaming to EndUnstreaming); beginning
// either ends what went before, dropping a buffer that was being written.
// Every operation that fails leaves the buffer, the position and its
// out-parameters as they were.
class XEBPLATFORM_API XEBIBBStreamer : public XEBBaseUnknown {
 public:
  // Starts a new buffer that holds the format version. S_OK, or
  // E_OUTOFMEMORY: the streamer is then idle, and writes fail.
  virtual HRESULT BeginStreaming() = 0;
  // Starts reading the size bytes at buffer, which the caller keeps unchanged
  // until reading ends (nothing is copied). S_OK; E_INVALIDARG for a null
  // buffer or a negative size; XEB_E_INVALID_DATA when the buffer is empty or
  // of another version (the streamer is then idle).
  virtual HRESULT BeginUnstreaming(const char* buffer, int size) = 0;

  // Writes one integer. S_OK; E_UNEXPECTED when not writing; else the failure
  // of making room for it (E_OUTOFMEMORY), with nothing written.
  virtual HRESULT StreamInteger(int value) = 0;
  // Reads the next value, which must be an integer. S_OK; E_UNEXPECTED when
  // not reading; XEB_E_HANDLE_EOF when every value has been read;
  // XEB_E_DATATYPE_MISMATCH when the next value is bytes; XEB_E_INVALID_DATA
  // when it is damaged.
  virtual HRESULT UnstreamInteger(int& value) = 0;

  // Writes count bytes from bytes. As StreamInteger, and E_INVALIDARG for a
  // negative count or a null bytes with a count above 0.
  virtual HRESULT StreamBytes(const char* bytes, int count) = 0;
  // Reads the next value, which must be bytes: bytes points at them inside
  // the buffer being read, count says how many. Results as UnstreamInteger.
  virtual HRESULT UnstreamBytes(const char*& bytes, int& count) = 0;

  // While reading: the kind of the next value (XEBBBValueKind), without
  // reading it. S_OK, or the failures of UnstreamInteger but the mismatch.
  virtual HRESULT NextValueKind(int& kind) = 0;

  // Ends writing: stores the number of bytes of the finished buffer into
  // *size (when size is not null) and hands the buffer over; the caller gives
  // it back with XEBBBReleaseBuffer. When not writing: stores 0 and returns
  // null.
  virtual char* EndStreaming(int* size) = 0;
  // Ends reading. S_OK when every value was read; S_FALSE when values were
  // left; E_UNEXPECTED when not reading.
  virtual HRESULT EndUnstreaming() = 0;
};

// A bus message. It makes its streamer when it is made; when no storage is
// obtained for one, it offers none.
class XEBPLATFORM_API XEBBBMessage : public XEBBaseUnknown {
 public:
  XEBBBMessage();
  ~XEBBBMessage() override;

  const XEBMetaObject* GetMetaObject() const override;
  int IsA(const char* type) const override;
  int IsAKindOf(const char* type) const override;

  // The meta object of this class: "XEBBBMessage", a kind of XEBBaseUnknown.
  static const XEBMetaObject kMetaObject;

 protected:
  void* FindInterface(const XEBIID& iid) override;
  void* FindInterface(const char* name) override;

 private:
  XEBIBBStreamer* streamer_ = nullptr;
};

// A handle on the streamer of a component, with a reference of its own.
class XEBPLATFORM_API XEBIBBStreamer_var : public XEBBaseUnknown_var {
 public:
  XEBIBBStreamer_var() = default;
  // The streamer interface of component; nothing when component is null or
  // offers none.
  explicit XEBIBBStreamer_var(XEBBaseUnknown* component);

  // The streamer held, or null.
  XEBIBBStreamer* get() const { return static_cast<XEBIBBStreamer*>(XEBBaseUnknown_var::get()); }
  // The streamer held; the handle must hold one.
  XEBIBBStreamer* operator->() const { return get(); }
};

// A block of size bytes from the bus's storage (a text to stream from), or
// null when none is obtained. Given back with XEBBBReleaseBuffer.
XEBPLATFORM_API char* XEBBBAllocateBuffer(std::size_t size);

extern "C" {
// Gives back a buffer that EndStreaming handed over or a block of
// XEBBBAllocateBuffer; null is allowed and does nothing.
XEBPLATFORM_API void XEBBBReleaseBuffer(char* buffer);
}
