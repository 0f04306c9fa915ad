// The components family of the seam (XEBSeam.h): the storage components are
// made in, and the making of the components the platform knows by name
// (XEBComponents.h).
#pragma once

#include <cstddef>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBSeam.h"

struct XEBIID;

namespace xeb {

// XEBBaseUnknown's operator new and delete come here. Storage is the real
// implementation's: a wrapper forwards both calls or refuses storage (null),
// and never hands out storage of its own, since a component may outlive the
// wrapper.
class XEBPLATFORM_API Components {
 public:
  virtual ~Components();
  // size bytes for a new component, or null when none are obtained.
  virtual void* AllocateComponent(std::size_t size) = 0;
  // Gives back the storage of a destroyed component.
  virtual void FreeComponent(void* storage) = 0;
  // The contract of XEBInstantiateComponent; name and object are not null
  // and *object is null on entry.
  virtual HRESULT InstantiateComponent(const char* name, const XEBIID& iid, void** object) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class ComponentsWrapper : public ServiceWrapper<Components> {
 public:
  // Forwards to target.
  using ServiceWrapper::ServiceWrapper;
  void* AllocateComponent(std::size_t size) override { return target().AllocateComponent(size); }
  void FreeComponent(void* storage) override { target().FreeComponent(storage); }
  HRESULT InstantiateComponent(const char* name, const XEBIID& iid, void** object) override {
    return target().InstantiateComponent(name, iid, object);
  }
};

}  // namespace xeb
