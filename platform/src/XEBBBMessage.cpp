/*
 * Gives a message a second interface that packs typed values into a growing byte buffer and reads
 * them back in order. The message builds a MessageStreamer in storage from the current Bus and
 * destroys it with itself, while the streamer passes reference counting and identity back to the
 * message. A Begin call opens the stream for writing or reading, the value calls answer
 * E_UNEXPECTED in the wrong state, and the End call returns to idle. Written values get their room
 * through Bus::Extend, and the finished buffer leaves with the caller, to be given back through
 * XEBBBReleaseBuffer.
 */
#include "platform/XEBBBMessage.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "BusFormat.h"
#include "RealServices.h"
#include "platform/XEBBusSeam.h"

const XEBIID IID_XEBIBBStreamer = {
    0x8c2d4e17u, 0x6a03, 0x4f58, {0xb1, 0x9e, 0x42, 0x0d, 0x7a, 0x65, 0xc3, 0x2b}};

const XEBMetaObject XEBBBMessage::kMetaObject = {"XEBBBMessage", &XEBBaseUnknown::kMetaObject};

namespace xeb {

namespace {

// Room for count more bytes in buffer, growing it on the platform's heap.
HRESULT Grow(BusBuffer& buffer, std::size_t count, char*& room) {
  // Subtracting keeps the test from wrapping, as size + count could; it relies on size never
  // exceeding the maximum, which this check itself maintains.
  if (count > bus::kMaxBufferSize - buffer.size) return E_OUTOFMEMORY;
  const std::size_t needed = buffer.size + count;
  if (needed > buffer.capacity) {
    // Capacity doubles from 64: an empty buffer that needs 200 bytes goes 64, 128, 256. Above half
    // the maximum it becomes exactly needed, so doubling can't pass the limit.
    std::size_t capacity = buffer.capacity < 64 ? 64 : buffer.capacity;
    while (capacity < needed) capacity = capacity > bus::kMaxBufferSize / 2 ? needed : capacity * 2;
    // A failed realloc leaves the old block valid, so the buffer is updated only after the null
    // test and keeps its contents on failure.
    void* grown = std::realloc(buffer.data, capacity);
    if (grown == nullptr) return E_OUTOFMEMORY;
    buffer.data = static_cast<char*>(grown);
    buffer.capacity = capacity;
  }
  room = buffer.data + buffer.size;
  // The new bytes count as used at once, so the caller must fill all of room, and do so before
  // another growth moves the block.
  buffer.size = needed;
  return S_OK;
}

// The streamer part of a message. Its references, interfaces and identity are
// its message's; its own count is never used.
class MessageStreamer final : public XEBIBBStreamer {
 public:
  // Takes no reference on the message: the message owns the streamer, and a counted reference back
  // would keep both alive for good.
  explicit MessageStreamer(XEBBaseUnknown& message) : message_(message) {}
  ~MessageStreamer() override { DropBuffer(); }

  HRESULT QueryInterface(const XEBIID& iid, void** object) override {
    return message_.QueryInterface(iid, object);
  }
  unsigned long AddRef() override { return message_.AddRef(); }
  unsigned long Release() override { return message_.Release(); }
  HRESULT QueryInterface(const char* name, void** object) const override {
    return message_.QueryInterface(name, object);
  }
  const XEBMetaObject* GetMetaObject() const override { return message_.GetMetaObject(); }
  // The message is what the streamer stands for, so a message and its
  // streamer are equal either way round.
  XEBBaseUnknown* GetImpl() const override { return &message_; }
  int IsEqual(const XEBBaseUnknown* other) const override { return message_.IsEqual(other); }

  // Throws away any unfinished stream first, so a failure here leaves the streamer idle and empty.
  // The version byte goes in ahead of all values.
  HRESULT BeginStreaming() override {
    Idle();
    char* room = nullptr;
    if (FAILED(Grow(out_, bus::kVersionSize, room))) return E_OUTOFMEMORY;
    room[0] = static_cast<char>(bus::kFormatVersion);
    // The bus of this stream: asked once, not for every value.
    bus_ = &Current<Bus>();
    state_ = State::kWriting;
    return S_OK;
  }

  // Arguments are checked before Idle, so a refused call leaves a stream in progress untouched. A
  // negative size must stop here, since the cast would turn it into a huge one.
  HRESULT BeginUnstreaming(const char* buffer, int size) override {
    if (buffer == nullptr || size < 0) return E_INVALIDARG;
    Idle();
    const HRESULT hr = in_.Begin(buffer, static_cast<std::size_t>(size));
    if (SUCCEEDED(hr)) state_ = State::kReading;
    return hr;
  }

  HRESULT StreamInteger(int value) override {
    if (state_ != State::kWriting) return E_UNEXPECTED;
    char* room = nullptr;
    const HRESULT hr = bus_->Extend(out_, bus::kIntegerSize, room);
    if (FAILED(hr)) return hr;
    bus::PutInteger(room, value);
    return S_OK;
  }

  HRESULT UnstreamInteger(int& value) override {
    if (state_ != State::kReading) return E_UNEXPECTED;
    return in_.ReadInteger(value);
  }

  // Header and contents are requested as one extension, so with RealBus a failure adds nothing and
  // the earlier values stay intact. Null bytes are accepted with a count of 0, which writes an
  // empty block.
  HRESULT StreamBytes(const char* bytes, int count) override {
    if (state_ != State::kWriting) return E_UNEXPECTED;
    if (count < 0 || (bytes == nullptr && count > 0)) return E_INVALIDARG;
    char* room = nullptr;
    const HRESULT hr =
        bus_->Extend(out_, bus::kBytesHeaderSize + static_cast<std::size_t>(count), room);
    if (FAILED(hr)) return hr;
    bus::PutBytes(room, bytes, count);
    return S_OK;
  }

  HRESULT UnstreamBytes(const char*& bytes, int& count) override {
    if (state_ != State::kReading) return E_UNEXPECTED;
    return in_.ReadBytes(bytes, count);
  }

  HRESULT NextValueKind(int& kind) override {
    if (state_ != State::kReading) return E_UNEXPECTED;
    return in_.NextKind(kind);
  }

  // Passes ownership of the buffer to the caller. Outside writing it returns null with size 0 and
  // leaves a stream being read as it is.
  char* EndStreaming(int* size) override {
    char* buffer = nullptr;
    int length = 0;
    if (state_ == State::kWriting) {
      buffer = out_.data;
      length = static_cast<int>(out_.size);
      // Forgets the block without freeing it; otherwise the next Idle or the destructor would free
      // memory the caller now owns.
      out_ = BusBuffer{};
      state_ = State::kIdle;
    }
    if (size != nullptr) *size = length;
    return buffer;
  }

  HRESULT EndUnstreaming() override {
    if (state_ != State::kReading) return E_UNEXPECTED;
    // Must be asked before Idle resets the reader. Unread values give S_FALSE, which SUCCEEDED
    // still accepts, so a caller who cares has to compare with S_OK.
    const bool all_read = in_.AtEnd();
    Idle();
    return all_read ? S_OK : S_FALSE;
  }

 private:
  enum class State { kIdle, kWriting, kReading };

  void DropBuffer() {
    std::free(out_.data);
    out_ = BusBuffer{};
  }
  void Idle() {
    DropBuffer();
    in_ = bus::Reader{};
    state_ = State::kIdle;
  }

  XEBBaseUnknown& message_;
  State state_ = State::kIdle;
  // Set by BeginStreaming before the state becomes kWriting, the only state in which it is used.
  Bus* bus_ = nullptr;
  BusBuffer out_;
  bus::Reader in_;
};

}  // namespace

// Returns null instead of throwing when memory is short; the message's constructor tests for that.
void* RealBus::AllocateStreamer(std::size_t size) { return ::operator new(size, std::nothrow); }

void RealBus::FreeStreamer(void* storage) { ::operator delete(storage); }

// malloc(0) may return null, so at least one byte is requested and null can only mean failure.
char* RealBus::AllocateBuffer(std::size_t size) {
  return static_cast<char*>(std::malloc(size == 0 ? 1 : size));
}

// Finished buffers come from Grow's realloc, blocks from AllocateBuffer's
// malloc: one heap, so one free serves both.
void RealBus::ReleaseBuffer(char* buffer) { std::free(buffer); }

HRESULT RealBus::Extend(BusBuffer& buffer, std::size_t count, char*& room) {
  return Grow(buffer, count, room);
}

}  // namespace xeb

XEBBBMessage::XEBBBMessage() {
  // Without storage no streamer is made and the message still exists; a null streamer_ makes
  // QueryInterface answer E_NOINTERFACE.
  void* storage = xeb::Current<xeb::Bus>().AllocateStreamer(sizeof(xeb::MessageStreamer));
  // The global placement form: the class's own operator new takes no place.
  if (storage != nullptr) streamer_ = ::new (storage) xeb::MessageStreamer(*this);
}

XEBBBMessage::~XEBBBMessage() {
  if (streamer_ != nullptr) {
    // Placement new needs this explicit destructor call, which also frees the buffer of an
    // unfinished stream. The storage goes back only afterwards.
    streamer_->~XEBIBBStreamer();
    xeb::Current<xeb::Bus>().FreeStreamer(streamer_);
  }
}

const XEBMetaObject* XEBBBMessage::GetMetaObject() const { return &kMetaObject; }

// Both answer from GetMetaObject, so a derived message that names a class of
// its own is asked about that class.
int XEBBBMessage::IsA(const char* type) const { return XEBBaseUnknown::IsA(type); }

int XEBBBMessage::IsAKindOf(const char* type) const { return XEBBaseUnknown::IsAKindOf(type); }

void* XEBBBMessage::FindInterface(const XEBIID& iid) {
  if (iid == IID_XEBIBBStreamer) return streamer_;
  return XEBBaseUnknown::FindInterface(iid);
}

void* XEBBBMessage::FindInterface(const char* name) {
  // The name must not be null here; QueryInterface refuses a null one before asking.
  if (std::strcmp(name, "XEBIBBStreamer") == 0) return streamer_;
  return XEBBaseUnknown::FindInterface(name);
}

XEBIBBStreamer_var::XEBIBBStreamer_var(XEBBaseUnknown* component) {
  void* streamer = nullptr;
  // QueryInterface has already added the reference, so Adopt takes it over without another AddRef.
  // On failure the pointer stays empty.
  if (component != nullptr && SUCCEEDED(component->QueryInterface(IID_XEBIBBStreamer, &streamer)))
    Adopt(static_cast<XEBIBBStreamer*>(streamer));
}

char* XEBBBAllocateBuffer(std::size_t size) {
  return xeb::Current<xeb::Bus>().AllocateBuffer(size);
}

void XEBBBReleaseBuffer(char* buffer) {
  if (buffer != nullptr) xeb::Current<xeb::Bus>().ReleaseBuffer(buffer);
}
