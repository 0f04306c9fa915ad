// The seam between the platform and the operating system.
//
// Each family of platform services that reaches outside the process or holds
// state is an abstract interface (one header each: XEBFileSystemSeam.h,
// XEBEnvironmentSeam.h, XEBClockSeam.h, XEBCatalogSeam.h,
// XEBIdentifiersSeam.h, XEBPreferenceSeam.h, XEBMemorySeam.h,
// XEBDLNameSeam.h, XEBComponentsSeam.h, XEBBusSeam.h, XEBFileEditSeam.h)
// with a real implementation that is current by default. The platform's functions call
// ServiceSlot<Family>::Current(); a test makes another implementation current
// for a scope:
//
//   struct FailingJoin : xeb::FileSystemWrapper {
//     using FileSystemWrapper::FileSystemWrapper;
//     HRESULT MakePath(XEBUnicodeString&, const XEBUnicodeString&) override { return E_FAIL; }
//   };
//   FailingJoin fake(xeb::Default<xeb::FileSystem>());
//   xeb::ScopedService<xeb::FileSystem> installed(fake);
//
// A family's wrapper forwards every call to the implementation it was given
// (target()), so a fake overrides only the calls it changes. Installing is
// thread-safe; a test keeps its fake alive for as long as it is installed.
//
// Adding a family: its interface and wrapper in a seam header of its own,
// its real implementation in the platform's sources, and one line in the list
// of families in platform/src/Seam.cpp, which makes its slot.
#pragma once

#include "platform/XEBPlatformExport.h"

namespace xeb {

// The slot of one family. The members are defined once, in the platform
// library, for each family it knows.
template <class Family>
class ServiceSlot {
 public:
  ServiceSlot() = delete;

  // The real implementation.
  XEBPLATFORM_API static Family& Default();
  // The implementation the platform's functions use now.
  XEBPLATFORM_API static Family& Current() noexcept;
  // Makes service current (null: the default) and returns the one it
  // replaces, never null.
  XEBPLATFORM_API static Family* Install(Family* service) noexcept;
};

// The real implementation of Family: ServiceSlot<Family>::Default().
template <class Family>
Family& Default() {
  return ServiceSlot<Family>::Default();
}

// The implementation of Family in use now: ServiceSlot<Family>::Current().
template <class Family>
Family& Current() noexcept {
  return ServiceSlot<Family>::Current();
}

// The base of every family's wrapper: holds the implementation that the
// wrapper forwards to.
template <class Family>
class ServiceWrapper : public Family {
 public:
  // A wrapper forwarding to target, which must outlive it.
  explicit ServiceWrapper(Family& target) : target_(target) {}

  // The implementation the calls go to.
  Family& target() const { return target_; }

 private:
  Family& target_;
};

// Makes a service current for the guard's lifetime, then puts back the one
// it replaced.
template <class Family>
class ScopedService {
 public:
  // Makes service current; it must outlive the guard.
  explicit ScopedService(Family& service) : previous_(ServiceSlot<Family>::Install(&service)) {}
  // Makes the replaced service current again.
  ~ScopedService() { ServiceSlot<Family>::Install(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  Family* previous_;
};

}  // namespace xeb
