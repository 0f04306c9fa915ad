// List storage on Windows: operator new for every block (large pages there
// need a privilege that ordinary users lack).
#include <new>

#include "platform/XEBListValXEBUnicodeString.h"

namespace xeb {

void* AllocateListStorage(std::size_t bytes) { return ::operator new(bytes); }

void FreeListStorage(void* block, std::size_t) noexcept { ::operator delete(block); }

}  // namespace xeb
