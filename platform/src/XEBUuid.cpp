/*
 * Makes random version 4 identifiers and writes them as text. If no random bytes can be had, the
 * constructor leaves the nil value, which callers detect with IsNil().
 */
#include "platform/XEBUuid.h"

#include <algorithm>

#include "platform/XEBPlatformSeam.h"

XEBUuid::XEBUuid() : bytes_{} {
  if (!xeb::Current<xeb::Identifiers>().RandomBytes(bytes_)) {
    // Clears whatever a failed call may have partly filled.
    std::fill(std::begin(bytes_), std::end(bytes_), std::uint8_t{0});
    return;
  }
  // Only the high four bits change: 0xAB becomes 0x4B.
  bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
  bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

bool XEBUuid::IsNil() const {
  return std::all_of(std::begin(bytes_), std::end(bytes_), [](std::uint8_t b) { return b == 0; });
}

HRESULT XEBUuid::UUID_to_chaine(char* buffer, unsigned int size) const {
  constexpr unsigned int kTextLength = 36;
  // 32 digits, four hyphens and the NUL need 37 bytes.
  if (buffer == nullptr || size < kTextLength + 1) return E_INVALIDARG;
  static constexpr char kDigits[] = "0123456789abcdef";
  char* out = buffer;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = kDigits[bytes_[i] >> 4];
    *out++ = kDigits[bytes_[i] & 0x0F];
  }
  *out = '\0';
  return S_OK;
}
