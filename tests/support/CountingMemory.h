// Counts the strings and arrays that the platform hands over and what comes
// back: installed for a scope, it records every string and array made while
// it is, and every release. A release of something it did not make (a
// registry's own string, or a second release of the same pointer) is
// recorded and not passed on, so that it shows as a count instead of a
// crash.
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <utility>

#include "platform/XEBMemorySeam.h"

namespace hfs_test {

class CountingMemory : public xeb::MemoryWrapper {
 public:
  CountingMemory() : MemoryWrapper(xeb::Default<xeb::Memory>()), installed_(*this) {}

  XEBUnicodeString* NewString(XEBUnicodeString value) override {
    XEBUnicodeString* made = target().NewString(std::move(value));
    std::lock_guard<std::mutex> lock(mutex_);
    strings_.insert(made);
    ++made_;
    return made;
  }
  void DeleteString(XEBUnicodeString* string) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (strings_.erase(string) == 0) {
        ++foreign_;
        return;
      }
    }
    target().DeleteString(string);
  }
  XEBUnicodeString** NewStringArray(unsigned int count) override {
    XEBUnicodeString** made = target().NewStringArray(count);
    std::lock_guard<std::mutex> lock(mutex_);
    arrays_.insert(made);
    ++made_;
    return made;
  }
  void DeleteStringArray(XEBUnicodeString** array) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (arrays_.erase(array) == 0) {
        ++foreign_;
        return;
      }
    }
    target().DeleteStringArray(array);
  }

  // Strings and arrays made and not yet released.
  std::size_t live() {
    std::lock_guard<std::mutex> lock(mutex_);
    return strings_.size() + arrays_.size();
  }
  // How many were made in all.
  std::size_t made() {
    std::lock_guard<std::mutex> lock(mutex_);
    return made_;
  }
  // Releases of what was not made here or was released already.
  std::size_t foreign() {
    std::lock_guard<std::mutex> lock(mutex_);
    return foreign_;
  }

 private:
  std::mutex mutex_;
  std::set<void*> strings_, arrays_;
  std::size_t made_ = 0, foreign_ = 0;
  xeb::ScopedService<xeb::Memory> installed_;
};

}  // namespace hfs_test
