// List storage on Windows: operator new for every block (large pages there
// need a privilege that ordinary users lack), resized by copying its bytes.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/XEBListValXEBUnicodeString.h"

namespace xeb {

void* AllocateListStorage(std::size_t bytes) { return ::operator new(bytes); }

void FreeListStorage(void* block, std::size_t) noexcept { ::operator delete(block); }

void* ResizeListStorage(void* block, std::size_t used, std::size_t old_bytes,
                        std::size_t new_bytes) {
  void* resized = ::operator new(new_bytes);
  used = std::min({used, old_bytes, new_bytes});
  if (used != 0) std::memcpy(resized, block, used);
  ::operator delete(block);
  return resized;
}

}  // namespace xeb
