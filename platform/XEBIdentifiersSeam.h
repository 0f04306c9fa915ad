// The identifier family of the seam (XEBSeam.h): random bytes for new
// identifiers, from the operating system's secure random source.
#pragma once

#include <cstdint>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBSeam.h"

namespace xeb {

// Random bytes for new identifiers.
class XEBPLATFORM_API Identifiers {
 public:
  virtual ~Identifiers();
  // Fills bytes with 16 random bytes; false when the source fails.
  virtual bool RandomBytes(std::uint8_t (&bytes)[16]) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class IdentifiersWrapper : public ServiceWrapper<Identifiers> {
 public:
  // Forwards to target.
  using ServiceWrapper::ServiceWrapper;
  bool RandomBytes(std::uint8_t (&bytes)[16]) override { return target().RandomBytes(bytes); }
};

}  // namespace xeb
