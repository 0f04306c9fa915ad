// An environment that holds only the variables a test gives it, installed
// through the seam in place of the process's.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/XEBEnvironmentSeam.h"

namespace hfs_test {

class FixedEnvironment : public xeb::EnvironmentWrapper {
 public:
  explicit FixedEnvironment(std::map<std::string, std::string> values)
      : EnvironmentWrapper(xeb::Default<xeb::Environment>()), values_(std::move(values)) {}
  const char* GetEnv(const char* name) override {
    const auto it = values_.find(name);
    return it == values_.end() ? nullptr : it->second.c_str();
  }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace hfs_test
