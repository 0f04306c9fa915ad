// A list of int values, indexed from 1.
#pragma once

#include <vector>

#include "platform/XEBPlatformExport.h"

class XEBPLATFORM_API XEBRawCollint {
 public:
  XEBRawCollint() = default;
  XEBRawCollint(std::initializer_list<int> values) : values_(values) {}

  int Size() const { return static_cast<int>(values_.size()); }
  void Append(int value) { values_.push_back(value); }
  // The value at a 1-based index; index must lie in 1..Size().
  int& operator[](int index) { return values_[static_cast<std::size_t>(index - 1)]; }
  int operator[](int index) const { return values_[static_cast<std::size_t>(index - 1)]; }
  void RemoveAll() { values_.clear(); }

 private:
  std::vector<int> values_;
};
