// The slots of the families: the one place that lists them.
#include <atomic>
#include <new>

#include "RealServices.h"
#include "platform/XEBPlatformSeam.h"

namespace xeb {
namespace {

// Constant-initialised, so every slot is ready before any constructor runs;
// null while the default is current.
template <class Family>
std::atomic<Family*>& SlotOf() {
  static constinit std::atomic<Family*> slot{nullptr};
  return slot;
}

// The real implementation of each family (RealServices.h). A new family
// adds a line here and a slot below.
template <class Family>
struct RealImplementation;
template <> struct RealImplementation<FileSystem> { using type = RealFileSystem; };
template <> struct RealImplementation<Environment> { using type = RealEnvironment; };
template <> struct RealImplementation<Clock> { using type = RealClock; };
template <> struct RealImplementation<Catalog> { using type = RealCatalog; };
template <> struct RealImplementation<Identifiers> { using type = RealIdentifiers; };
template <> struct RealImplementation<Memory> { using type = RealMemory; };
template <> struct RealImplementation<DLNameRegistry> { using type = LocalDLNameRegistry; };
template <> struct RealImplementation<PreferenceStore> { using type = RealPreferenceStore; };
template <> struct RealImplementation<Components> { using type = RealComponents; };
template <> struct RealImplementation<Bus> { using type = RealBus; };
template <> struct RealImplementation<FileEdit> { using type = RealFileEdit; };

}  // namespace

template <class Family>
Family& ServiceSlot<Family>::Default() {
  // Built in static storage and never destroyed: the destructor of another
  // static may still give a component or a buffer back at exit. No heap, so
  // a first call allocates nothing.
  using Real = typename RealImplementation<Family>::type;
  alignas(Real) static unsigned char storage[sizeof(Real)];
  static Real* real = ::new (static_cast<void*>(storage)) Real;
  return *real;
}

template <class Family>
Family& ServiceSlot<Family>::Current() noexcept {
  Family* current = SlotOf<Family>().load(std::memory_order_acquire);
  return current != nullptr ? *current : Default();
}

template <class Family>
Family* ServiceSlot<Family>::Install(Family* service) noexcept {
  Family* previous = SlotOf<Family>().exchange(service, std::memory_order_acq_rel);
  return previous != nullptr ? previous : &Default();
}

// Each family's slot.
template class ServiceSlot<FileSystem>;
template class ServiceSlot<Environment>;
template class ServiceSlot<Clock>;
template class ServiceSlot<Catalog>;
template class ServiceSlot<Identifiers>;
template class ServiceSlot<Memory>;
template class ServiceSlot<DLNameRegistry>;
template class ServiceSlot<PreferenceStore>;
template class ServiceSlot<Components>;
template class ServiceSlot<Bus>;
template class ServiceSlot<FileEdit>;

FileSystem::~FileSystem() = default;
Environment::~Environment() = default;
Clock::~Clock() = default;
Catalog::~Catalog() = default;
Identifiers::~Identifiers() = default;
Memory::~Memory() = default;
PreferenceStore::~PreferenceStore() = default;
Components::~Components() = default;
Bus::~Bus() = default;
FileEdit::~FileEdit() = default;

}  // namespace xeb
