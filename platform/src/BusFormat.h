// The bytes of a bus message's buffer (format version 1, described in
// XEBBBMessage.h): writing values into room made for them, and a reader that
// never looks past the end of what it was given. Header-only, so that a fuzz
// target compiles the reader with its own instrumentation.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/XEBBBMessage.h"
#include "platform/XEBResult.h"

namespace xeb::bus {

inline constexpr unsigned char kFormatVersion = 1;
inline constexpr std::size_t kVersionSize = 1;
// A tag byte and four bytes: an integer, or the count in front of bytes.
inline constexpr std::size_t kIntegerSize = 5;
inline constexpr std::size_t kBytesHeaderSize = 5;
inline constexpr std::size_t kMaxBufferSize = INT_MAX;

inline void PutUint32(char* at, std::uint32_t value) {
  at[0] = static_cast<char>(value & 0xFFu);
  at[1] = static_cast<char>((value >> 8) & 0xFFu);
  at[2] = static_cast<char>((value >> 16) & 0xFFu);
  at[3] = static_cast<char>((value >> 24) & 0xFFu);
}

inline std::uint32_t GetUint32(const char* at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(at);
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// room holds kIntegerSize bytes.
inline void PutInteger(char* room, int value) {
  room[0] = static_cast<char>(XEBBBIntegerValue);
  PutUint32(room + 1, static_cast<std::uint32_t>(value));
}

// room holds kBytesHeaderSize + count bytes; count is 0 or more.
inline void PutBytes(char* room, const char* bytes, int count) {
  room[0] = static_cast<char>(XEBBBBytesValue);
  PutUint32(room + 1, static_cast<std::uint32_t>(count));
  if (count > 0) std::memcpy(room + kBytesHeaderSize, bytes, static_cast<std::size_t>(count));
}

// Reads a buffer value by value. Every check compares against the bytes left,
// never against an end computed from the buffer's own counts, so a forged
// count cannot move a read past the end.
class Reader {
 public:
  HRESULT Begin(const char* data, std::size_t size) {
    if (data == nullptr || size == 0 || static_cast<unsigned char>(data[0]) != kFormatVersion)
      return XEB_E_INVALID_DATA;
    data_ = data;
    size_ = size;
    at_ = kVersionSize;
    return S_OK;
  }

  bool AtEnd() const { return at_ >= size_; }

  HRESULT NextKind(int& kind) const {
    std::uint32_t unused = 0;
    return Peek(kind, unused);
  }

  HRESULT ReadInteger(int& value) {
    int kind = 0;
    std::uint32_t payload = 0;
    const HRESULT hr = Peek(kind, payload);
    if (FAILED(hr)) return hr;
    if (kind != XEBBBIntegerValue) return XEB_E_DATATYPE_MISMATCH;
    value = static_cast<int>(payload);
    at_ += kIntegerSize;
    return S_OK;
  }

  HRESULT ReadBytes(const char*& bytes, int& count) {
    int kind = 0;
    std::uint32_t payload = 0;
    const HRESULT hr = Peek(kind, payload);
    if (FAILED(hr)) return hr;
    if (kind != XEBBBBytesValue) return XEB_E_DATATYPE_MISMATCH;
    bytes = data_ + at_ + kBytesHeaderSize;
    count = static_cast<int>(payload);
    at_ += kBytesHeaderSize + payload;
    return S_OK;
  }

 private:
  // The kind and the four bytes of the next value, once it is known to lie
  // wholly inside the buffer.
  HRESULT Peek(int& kind, std::uint32_t& payload) const {
    if (at_ >= size_) return XEB_E_HANDLE_EOF;
    const std::size_t left = size_ - at_;
    const unsigned char tag = static_cast<unsigned char>(data_[at_]);
    if (tag != XEBBBIntegerValue && tag != XEBBBBytesValue) return XEB_E_INVALID_DATA;
    if (left < kIntegerSize) return XEB_E_INVALID_DATA;  // both kinds need five bytes
    const std::uint32_t four = GetUint32(data_ + at_ + 1);
    if (tag == XEBBBBytesValue && (four > kMaxBufferSize || four > left - kBytesHeaderSize))
      return XEB_E_INVALID_DATA;
    kind = tag;
    payload = four;
    return S_OK;
  }

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
};

}  // namespace xeb::bus
