// An environment (through the seam) whose settings folder, XEBSettingsDir,
// is the one a test gives, whatever the process's environment says; every
// other variable is the real one.
#pragma once

#include <string>

#include "platform/XEBEnvironmentSeam.h"

namespace hfs_test {

class SettingsAt : public xeb::EnvironmentWrapper {
 public:
  explicit SettingsAt(std::string folder)
      : EnvironmentWrapper(xeb::Default<xeb::Environment>()), folder_(std::move(folder)) {}
  const char* GetEnv(const char* name) override {
    return std::string(name) == "XEBSettingsDir" ? folder_.c_str() : target().GetEnv(name);
  }

 private:
  std::string folder_;
};

}  // namespace hfs_test
