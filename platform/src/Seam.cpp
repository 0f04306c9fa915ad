// The slots of the families: the one place that lists them.
#include <atomic>
#include <new>

#include "RealServices.h"
#include "platform/XEBPlatformSeam.h"

// Every family of the seam with its real implementation, one line each: the
// list makes the family's slot, names its default and defines its
// interface's destructor.
#define XEB_SEAM_FAMILIES(X)              \
  X(FileSystem, RealFileSystem)           \
  X(Environment, RealEnvironment)         \
  X(Clock, RealClock)                     \
  X(Catalog, RealCatalog)                 \
  X(Identifiers, RealIdentifiers)         \
  X(Memory, RealMemory)                   \
  X(DLNameRegistry, LocalDLNameRegistry)  \
  X(PreferenceStore, RealPreferenceStore) \
  X(Components, RealComponents)           \
  X(Bus, RealBus)                         \
  X(FileEdit, RealFileEdit)

namespace xeb {
namespace {

// Constant-initialised, so every slot is ready before any constructor runs;
// null while the default is current.
template <class Family>
std::atomic<Family*>& SlotOf() {
  static constinit std::atomic<Family*> slot{nullptr};
  return slot;
}

// The real implementation of each family (RealServices.h).
template <class Family>
struct RealImplementation;
#define XEB_REAL_IMPLEMENTATION(Family, Real) \
  template <>                                 \
  struct RealImplementation<Family> {         \
    using type = Real;                        \
  };
XEB_SEAM_FAMILIES(XEB_REAL_IMPLEMENTATION)
#undef XEB_REAL_IMPLEMENTATION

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

// Each family's slot, and the destructor of its interface, whose other
// members are all pure.
#define XEB_SLOT(Family, Real)        \
  template class ServiceSlot<Family>; \
  Family::~Family() = default;
XEB_SEAM_FAMILIES(XEB_SLOT)
#undef XEB_SLOT

}  // namespace xeb
