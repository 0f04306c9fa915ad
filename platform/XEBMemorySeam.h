// The memory family of the seam (XEBSeam.h): where the strings and arrays
// that the platform hands over come from and go back to (XEBMemory.h).
#pragma once

#include <utility>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBSeam.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

class XEBPLATFORM_API Memory {
 public:
  virtual ~Memory();
  virtual XEBUnicodeString* NewString(XEBUnicodeString value) = 0;
  virtual void DeleteString(XEBUnicodeString* string) = 0;
  // count is at least 1.
  virtual XEBUnicodeString** NewStringArray(unsigned int count) = 0;
  virtual void DeleteStringArray(XEBUnicodeString** array) = 0;
};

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
