// The narrow form of a path handed to the operating system.
#pragma once

#include <cstddef>
#include <memory>

#include "Utf.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

// The narrow (UTF-8, see XEBUnicodeString.h) form of a path for one system
// call, written into a buffer on the stack when it fits and onto the heap
// only beyond, so asking about a path costs no allocation and leaves the
// caller's text untouched (its own narrow form, ConvertToChar's, is for
// callers that ask for it). Lives as long as the call needs it.
class NarrowPath {
 public:
  explicit NarrowPath(const XEBUnicodeString& path);
  NarrowPath(const NarrowPath&) = delete;
  NarrowPath& operator=(const NarrowPath&) = delete;

  // False when the path holds a NUL anywhere: the call would see only the
  // part in front of it and act on another file. c_str() is then null.
  bool ok() const { return text_ != nullptr; }
  const char* c_str() const { return text_; }

  // Paths of up to this many UTF-16 units always fit on the stack.
  static constexpr std::size_t kStackUnits = 340;

 private:
  char stack_[kStackUnits * utf::kMaxNarrowBytesPerUnit + 1];
  std::unique_ptr<char[]> heap_;
  const char* text_ = nullptr;
};

}  // namespace xeb
