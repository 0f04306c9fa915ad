// A list of int values, indexed from 1.
//
// operator[] checks its index in every build: an index outside 1..Size()
// stops the program with a message that names the index and the size, as
// hardened standard libraries do, and never touches memory outside the list.
// begin() and end() walk the values in order, for a range-for.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "platform/XEBListIndex.h"
#include "platform/XEBPlatformExport.h"

class XEBPLATFORM_API XEBRawCollint {
 public:
  XEBRawCollint() = default;
  XEBRawCollint(std::initializer_list<int> values) : values_(values) {}

  int Size() const { return static_cast<int>(values_.size()); }
  void Append(int value) { values_.push_back(value); }
  // The value at a 1-based index; an index outside 1..Size() stops the
  // program (see above).
  int& operator[](int index) { return values_[Checked(index)]; }
  int operator[](int index) const { return values_[Checked(index)]; }
  void RemoveAll() { values_.clear(); }

  // The values in order, from the first to the last.
  int* begin() { return values_.data(); }
  int* end() { return values_.data() + values_.size(); }
  const int* begin() const { return values_.data(); }
  const int* end() const { return values_.data() + values_.size(); }

 private:
  std::size_t Checked(int index) const {
    if (index < 1 || index > Size()) XEBListIndexOutOfRange("XEBRawCollint", index, Size());
    return static_cast<std::size_t>(index - 1);
  }

  std::vector<int> values_;
};
