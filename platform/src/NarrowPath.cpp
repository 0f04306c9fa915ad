#include "NarrowPath.h"

#include <cstring>
#include <string>

namespace xeb {

NarrowPath::NarrowPath(const XEBUnicodeString& path) {
  const std::u16string_view units = path.Utf16();
  const std::size_t needed = units.size() * utf::kMaxNarrowBytesPerUnit + 1;
  char* out = stack_;
  if (needed > sizeof stack_) {
    heap_.reset(new char[needed]);
    out = heap_.get();
  }
  const std::size_t length = utf::EncodeNarrow(units, out);
  // Only a NUL unit narrows to a NUL byte, so the narrow form tells, and
  // the C library's search of bytes is quicker than a loop over the units.
  if (std::memchr(out, '\0', length) != nullptr) return;
  out[length] = '\0';
  text_ = out;
}

}  // namespace xeb
