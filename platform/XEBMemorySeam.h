// The memory family of the seam (XEBSeam.h): where the strings and arrays
// that the platform hands over come from and go back to (XEBMemory.h).
#pragma once

#include <utility>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBSeam.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

// Storage of the strings and arrays the platform hands over.
class XEBPLATFORM_API Memory {
 public:
  virtual ~Memory();
  // A new string holding value, as XEBNewString.
  virtual XEBUnicodeString* NewString(XEBUnicodeString value) = 0;
  // Gives back a string from NewString, as XEBDeleteString.
  virtual void DeleteString(XEBUnicodeString* string) = 0;
  // A new array of count null pointers; count is at least 1.
  virtual XEBUnicodeString** NewStringArray(unsigned int count) = 0;
  // Gives back an array from NewStringArray (not its strings).
  virtual void DeleteStringArray(XEBUnicodeString** array) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class MemoryWrapper : public ServiceWrapper<Memory> {
 public:
  using ServiceWrapper::ServiceWrapper;
  XEBUnicodeString* NewString(XEBUnicodeString value) override {
    return target().NewString(std::move(value));
  }
  void DeleteString(XEBUnicodeString* string) override { target().DeleteString(string); }
  XEBUnicodeString** NewStringArray(unsigned int count) override {
    return target().NewStringArray(count);
  }
  void DeleteStringArray(XEBUnicodeString** array) override { target().DeleteStringArray(array); }
};

}  // namespace xeb
