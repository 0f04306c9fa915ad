#include "NarrowPath.h"

#include <cstring>

namespace xeb {

NarrowPath::NarrowPath(const XEBUnicodeString& path) {
  const std::u16string_view units = path.Utf16();
  const std::size_t needed = units.size() * utf::kMaxNarrowBytesPerUnit + 1;
  char* out = stack_;
  if (needed > sizeof stack_) {
    heap_.reset(new char[needed]);
    out = heap_.get();
  }
  const std::size_t size = utf::EncodeNarrow(units, out);
  // A NUL unit narrows to a NUL byte and no other unit does, so the bytes are
  // searched for it: faster than a scan of the units before the conversion.
  if (std::memchr(out, 0, size) != nullptr) return;
  out[size] = '\0';
  text_ = out;
}

}  // namespace xeb
