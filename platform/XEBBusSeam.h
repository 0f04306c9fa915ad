// The bus family of the seam (XEBSeam.h): the storage of bus messages
// (XEBBBMessage.h), their streamers and their buffers.
#pragma once

#include <cstddef>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBSeam.h"

namespace xeb {

// The buffer a streamer writes: bytes [0, size) are written, storage runs to
// capacity. Its storage is the platform's heap, so the finished buffer can be
// given back with XEBBBReleaseBuffer whoever holds it then.
struct BusBuffer {
  char* data = nullptr;      // the bytes, null before the first
  std::size_t size = 0;      // bytes written
  std::size_t capacity = 0;  // bytes of storage at data
};

// Storage is the real implementation's: a wrapper forwards each call or
// refuses (null, a failure code), and never hands out storage of its own, since
// what it gives may outlive the wrapper.
class XEBPLATFORM_API Bus {
 public:
  virtual ~Bus();

  // Storage of size bytes for the streamer of a new message, or null: the
  // message then offers no streamer.
  virtual void* AllocateStreamer(std::size_t size) = 0;
  // Gives back a streamer's storage when its message is destroyed.
  virtual void FreeStreamer(void* storage) = 0;

  // A block of size bytes (XEBBBAllocateBuffer), or null when none is
  // obtained.
  virtual char* AllocateBuffer(std::size_t size) = 0;
  // Gives back such a block or a finished buffer (XEBBBReleaseBuffer); never
  // called with null.
  virtual void ReleaseBuffer(char* buffer) = 0;

  // Room for count more bytes at the end of buffer, for one value: sets room
  // to the first of them, counts them in buffer.size and returns S_OK. On
  // failure buffer is as it was: E_OUTOFMEMORY when memory runs out or the
  // buffer would pass 2^31 - 1 bytes (its length is an int). A streamer calls
  // this exactly once for each value it writes, after checking its arguments.
  virtual HRESULT Extend(BusBuffer& buffer, std::size_t count, char*& room) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class BusWrapper : public ServiceWrapper<Bus> {
 public:
  // Forwards to target.
  using ServiceWrapper::ServiceWrapper;
  void* AllocateStreamer(std::size_t size) override { return target().AllocateStreamer(size); }
  void FreeStreamer(void* storage) override { target().FreeStreamer(storage); }
  char* AllocateBuffer(std::size_t size) override { return target().AllocateBuffer(size); }
  void ReleaseBuffer(char* buffer) override { target().ReleaseBuffer(buffer); }
  HRESULT Extend(BusBuffer& buffer, std::size_t count, char*& room) override {
    return target().Extend(buffer, count, room);
  }
};

}  // namespace xeb
