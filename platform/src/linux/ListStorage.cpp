// List storage on Linux: large blocks mapped apart, aligned to and advised
// for transparent huge pages (a hint the kernel ignores where they are off).
// A large block grows by moving its pages into a larger aligned mapping
// (mremap), so the pages already filled are neither copied nor zeroed again
// and stay huge where they were.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/XEBListValXEBUnicodeString.h"

namespace xeb {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block stays with operator new: a huge page for a smaller one
// would hold memory that the list never uses.
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;

std::size_t MappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* AllocateListStorage(std::size_t bytes) {
  if (bytes < kMappedFrom) return ::operator new(bytes);
  const std::size_t length = MappedLength(bytes);
  // One huge page more than needed, so that an aligned block lies inside.
  void* mapped =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t start = (base + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  const std::size_t head = start - base;
  if (head != 0) munmap(mapped, head);
  if (kHugePage - head != 0) munmap(reinterpret_cast<void*>(start + length), kHugePage - head);
  auto* block = reinterpret_cast<void*>(start);
  madvise(block, length, MADV_HUGEPAGE);
  return block;
}

void FreeListStorage(void* block, std::size_t bytes) noexcept {
  if (bytes < kMappedFrom) {
    ::operator delete(block);
    return;
  }
  munmap(block, MappedLength(bytes));
}

void* ResizeListStorage(void* block, std::size_t used, std::size_t old_bytes,
                        std::size_t new_bytes) {
  if (block == nullptr) return AllocateListStorage(new_bytes);
  used = std::min({used, old_bytes, new_bytes});
  if (old_bytes >= kMappedFrom && new_bytes >= kMappedFrom) {
    const std::size_t old_length = MappedLength(old_bytes);
    const std::size_t new_length = MappedLength(new_bytes);
    if (new_length <= old_length) {
      // Shrinking in place: the pages beyond the new end go back.
      if (new_length < old_length) {
        munmap(static_cast<char*>(block) + new_length, old_length - new_length);
      }
      return block;
    }
    void* grown = AllocateListStorage(new_bytes);
    // The old pages replace the start of the new mapping; the old range is
    // left unmapped.
    if (mremap(block, old_length, old_length, MREMAP_MAYMOVE | MREMAP_FIXED, grown) == grown) {
      return grown;
    }
    // Where the pages cannot move, their bytes are copied.
    std::memcpy(grown, block, used);
    FreeListStorage(block, old_bytes);
    return grown;
  }
  void* resized = AllocateListStorage(new_bytes);
  if (used != 0) std::memcpy(resized, block, used);
  FreeListStorage(block, old_bytes);
  return resized;
}

}  // namespace xeb
