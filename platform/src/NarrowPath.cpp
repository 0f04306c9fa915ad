#include "NarrowPath.h"

#include <string>

namespace xeb {

NarrowPath::NarrowPath(const XEBUnicodeString& path) {
  const std::u16string& units = path.Utf16();
  if (units.find(u'\0') != std::u16string::npos) return;
  const std::size_t needed = units.size() * utf::kMaxNarrowBytesPerUnit + 1;
  char* out = stack_;
  if (needed > sizeof stack_) {
    heap_.reset(new char[needed]);
    out = heap_.get();
  }
  out[utf::EncodeNarrow(units, out)] = '\0';
  text_ = out;
}

}  // namespace xeb
