#include <cstdio>
#include <cstdlib>

#include "platform/XEBListIndex.h"
#include "platform/XEBListValXEBUnicodeString.h"
#include "platform/XEBString.h"

void XEBListIndexOutOfRange(const char* list, int index, int size) {
  std::fprintf(stderr, "%s: index %d is outside 1..Size(), size %d\n", list, index, size);
  std::fflush(stderr);
  std::abort();
}

XEBString::XEBString(const char* text) : text_(text != nullptr ? text : "") {}

int XEBListValXEBUnicodeString::Locate(const XEBUnicodeString& text, int start) const {
  for (std::size_t i = start > 1 ? static_cast<std::size_t>(start - 1) : 0; i < items_.size();
       ++i) {
    if (items_[i] == text) return static_cast<int>(i + 1);
  }
  return 0;
}

void XEBListValXEBUnicodeString::RemoveAll(XEBMemoryHandling handling) {
  items_.clear();
  if (handling == XEBReleaseMemory) items_.shrink_to_fit();
}

void XEBListValXEBUnicodeString::ReleaseSpareStorage() {
  constexpr std::size_t kLarge = std::size_t{4} << 20;  // where list storage is mapped
  if (items_.capacity() * sizeof(XEBUnicodeString) >= kLarge &&
      items_.capacity() > 2 * items_.size()) {
    items_.shrink_to_fit();
  }
}
