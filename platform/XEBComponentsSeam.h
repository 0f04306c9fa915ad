// The components family of the seam (XEBSeam.h).
#pragma once

#include "platform/XEBComponents.h"
#include "platform/XEBPlatformExport.h"
#include "platform/XEBSeam.h"

namespace xeb {

// InstantiateComponent has the contract of XEBInstantiateComponent; name and
// object are not null and *object is null on entry.
class XEBPLATFORM_API Components {
 public:
  virtual ~Components();
  virtual HRESULT InstantiateComponent(const char* name, const XEBIID& iid, void** object) = 0;
};

class ComponentsWrapper : public ServiceWrapper<Components> {
 public:
  using ServiceWrapper::ServiceWrapper;
  HRESULT InstantiateComponent(const char* name, const XEBIID& iid, void** object) override {
    return target().InstantiateComponent(name, iid, object);
  }
};

}  // namespace xeb
