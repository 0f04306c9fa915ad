// List storage on Linux: large blocks mapped apart, so that a block grows by
// moving its pages into a larger mapping (mremap) instead of copying them into
// fresh ones: the pages already filled are neither copied nor zeroed again.
//
// The mappings are advised against transparent huge pages. A list fills its
// block from start to end, once, so what a fresh page costs is its zeroing:
// on the virtual machines measured (docs/performance.md) a huge page's
// zeroing at its first touch cost from nothing to as much again as the
// listing's growth itself, while 4 KiB pages cost the same every time.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/XEBListValXEBUnicodeString.h"

namespace xeb {
namespace {

// Below this a block stays with operator new, whose own blocks of that size
// are reused without the system's help.
constexpr std::size_t kMappedFrom = kLargeListStorage;

std::size_t MappedLength(std::size_t bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* AllocateListStorage(std::size_t bytes) {
  if (bytes < kMappedFrom) return ::operator new(bytes);
  const std::size_t length = MappedLength(bytes);
  void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  madvise(block, length, MADV_NOHUGEPAGE);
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
    // Grown in place where the addresses behind it are free, else moved
    // (page tables only); shrunk in place. The advice goes with the pages.
    void* resized = mremap(block, MappedLength(old_bytes), MappedLength(new_bytes), MREMAP_MAYMOVE);
    if (resized == MAP_FAILED) throw std::bad_alloc();
    return resized;
  }
  void* resized = AllocateListStorage(new_bytes);
  if (used != 0) std::memcpy(resized, block, used);
  FreeListStorage(block, old_bytes);
  return resized;
}

}  // namespace xeb
