// Strings and arrays handed over by the platform (XEBMemory.h).
#include <utility>

#include "RealServices.h"
#include "platform/XEBMemory.h"
#include "platform/XEBMemorySeam.h"

namespace {

// The innermost reuse scope of this thread. A function's own thread_local:
// clang's CodeView for the Windows build names a namespace-scope one by a
// symbol that emulated TLS never defines, and the link fails.
XEBStringReuse*& Reuse() {
  static thread_local XEBStringReuse* innermost = nullptr;
  return innermost;
}

}  // namespace

namespace xeb {

XEBUnicodeString* RealMemory::NewString(XEBUnicodeString value) {
  if (XEBStringReuse* reuse = Reuse(); reuse != nullptr) {
    if (XEBUnicodeString* kept = reuse->Take()) {
      // An empty value (a string about to be built in place) keeps the kept
      // string's block; any other takes its place.
      if (value.GetLengthInChar() == 0) {
        kept->Reset();
      } else {
        *kept = std::move(value);
      }
      return kept;
    }
  }
  return new XEBUnicodeString(std::move(value));
}

void RealMemory::DeleteString(XEBUnicodeString* string) {
  if (XEBStringReuse* reuse = Reuse(); reuse != nullptr && reuse->Keep(string)) return;
  delete string;
}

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

XEBStringReuse::XEBStringReuse() : outer_(Reuse()) { Reuse() = this; }

XEBStringReuse::~XEBStringReuse() {
  Reuse() = outer_;
  for (int i = 0; i < count_; ++i) delete kept_[i];
}

bool XEBStringReuse::Keep(XEBUnicodeString* string) {
  if (count_ == kKept) return false;
  kept_[count_++] = string;
  return true;
}

XEBUnicodeString* XEBStringReuse::Take() { return count_ == 0 ? nullptr : kept_[--count_]; }
