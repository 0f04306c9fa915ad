// Strings and arrays handed over by the platform (XEBMemory.h).
#include <utility>

#include "RealServices.h"
#include "platform/XEBMemory.h"
#include "platform/XEBMemorySeam.h"

namespace xeb {

XEBUnicodeString* RealMemory::NewString(XEBUnicodeString value) {
  return new XEBUnicodeString(std::move(value));
}

void RealMemory::DeleteString(XEBUnicodeString* string) { delete string; }

XEBUnicodeString** RealMemory::NewStringArray(unsigned int count) {
  return new XEBUnicodeString*[count]();
}

void RealMemory::DeleteStringArray(XEBUnicodeString** array) { delete[] array; }

}  // namespace xeb

XEBUnicodeString* XEBNewString(XEBUnicodeString value) {
  return xeb::Current<xeb::Memory>().NewString(std::move(value));
}

void XEBDeleteString(XEBUnicodeString* string) {
  if (string != nullptr) xeb::Current<xeb::Memory>().DeleteString(string);
}

XEBUnicodeString** XEBNewStringArray(unsigned int count) {
  return count == 0 ? nullptr : xeb::Current<xeb::Memory>().NewStringArray(count);
}

void XEBDeleteStringArray(XEBUnicodeString** array) {
  if (array != nullptr) xeb::Current<xeb::Memory>().DeleteStringArray(array);
}
