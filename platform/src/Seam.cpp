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
std::atomic<Clock*> g_clock{nullptr};
std::atomic<Catalog*> g_catalog{nullptr};
std::atomic<Identifiers*> g_identifiers{nullptr};

}  // namespace

FileSystem::~FileSystem() = default;

FileSystem& DefaultFileSystem() {
  static RealFileSystem real;
  return real;
}

FileSystem& CurrentFileSystem() { return Current(g_file_system, DefaultFileSystem()); }

FileSystem* Install(FileSystem* fs) { return Swap(g_file_system, fs, DefaultFileSystem()); }

Clock::~Clock() = default;
Clock& DefaultClock() {
  static RealClock real;
  return real;
}
Clock& CurrentClock() { return Current(g_clock, DefaultClock()); }
Clock* Install(Clock* clock) { return Swap(g_clock, clock, DefaultClock()); }

Catalog::~Catalog() = default;
Catalog& DefaultCatalog() {
  static RealCatalog real;
  return real;
}
Catalog& CurrentCatalog() { return Current(g_catalog, DefaultCatalog()); }
Catalog* Install(Catalog* catalog) { return Swap(g_catalog, catalog, DefaultCatalog()); }

Identifiers::~Identifiers() = default;
Identifiers& DefaultIdentifiers() {
  static RealIdentifiers real;
  return real;
}
Identifiers& CurrentIdentifiers() { return Current(g_identifiers, DefaultIdentifiers()); }
Identifiers* Install(Identifiers* identifiers) {
  return Swap(g_identifiers, identifiers, DefaultIdentifiers());
}

}  // namespace xeb
