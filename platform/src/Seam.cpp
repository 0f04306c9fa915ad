// The current implementation of each service family.
#include <atomic>

#include "RealFileSystem.h"
#include "platform/XEBPlatformSeam.h"

namespace xeb {
namespace {

// The slot of each family holds null while the default is current, so the
// slots are ready before any constructor runs.
template <class Family>
Family& Current(std::atomic<Family*>& slot, Family& fallback) {
  Family* current = slot.load(std::memory_order_acquire);
  return current != nullptr ? *current : fallback;
}

template <class Family>
Family* Swap(std::atomic<Family*>& slot, Family* next, Family& fallback) {
  Family* previous = slot.exchange(next, std::memory_order_acq_rel);
  return previous != nullptr ? previous : &fallback;
}

std::atomic<FileSystem*> g_file_system{nullptr};

}  // namespace

FileSystem::~FileSystem() = default;

FileSystem& DefaultFileSystem() {
  static RealFileSystem real;
  return real;
}

FileSystem& CurrentFileSystem() { return Current(g_file_system, DefaultFileSystem()); }

FileSystem* Install(FileSystem* fs) { return Swap(g_file_system, fs, DefaultFileSystem()); }

}  // namespace xeb
