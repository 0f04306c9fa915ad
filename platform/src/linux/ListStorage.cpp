// List storage on Linux: large blocks mapped apart, aligned to and advised
// for transparent huge pages (a hint the kernel ignores where they are off).
#include <sys/mman.h>

#include <cstdint>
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

}  // namespace xeb
