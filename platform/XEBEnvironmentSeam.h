// The environment family of the seam (XEBSeam.h): the process's environment
// variables.
#pragma once

#include "platform/XEBPlatformExport.h"
#include "platform/XEBSeam.h"

namespace xeb {

// The environment variables of the process.
class XEBPLATFORM_API Environment {
 public:
  virtual ~Environment();
  // The value of the variable name as UTF-8, kept by the implementation;
  // null when it is unset.
  virtual const char* GetEnv(const char* name) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class EnvironmentWrapper : public ServiceWrapper<Environment> {
 public:
  // Forwards to target.
  using ServiceWrapper::ServiceWrapper;
  const char* GetEnv(const char* name) override { return target().GetEnv(name); }
};

}  // namespace xeb
