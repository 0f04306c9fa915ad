// Identifiers: random (version 4) UUIDs.
#pragma once

#include <cstdint>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"

// A random (version 4) identifier.
class XEBPLATFORM_API XEBUuid {
 public:
  // A new identifier from the operating system's secure random source. When
  // the source fails, the identifier is the nil UUID and IsNil() says so.
  XEBUuid();

  // Whether the identifier is the nil UUID, all zero: the random source failed.
  bool IsNil() const;

  // Writes the identifier as NUL-terminated lower-case text
  // (xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx, 36 characters) into buffer of size
  // bytes. Never writes past size: E_INVALIDARG (nothing written) when buffer
  // is null or size is below 37.
  HRESULT UUID_to_chaine(char* buffer, unsigned int size) const;

 private:
  std::uint8_t bytes_[16];
};
