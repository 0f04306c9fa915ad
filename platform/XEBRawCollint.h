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

// A list of int values, indexed from 1 (see above).
class XEBPLATFORM_API XEBRawCollint {
 public:
  // The empty list.
  XEBRawCollint() = default;
  // The values in the order given: {7, -1} has 7 at 1 and -1 at 2.
  XEBRawCollint(std::initializer_list<int> values) : values_(values) {}

  // The number of values.
  int Size() const { return static_cast<int>(values_.size()); }
  // Adds value at the end, as index Size().
  void Append(int value) { values_.push_back(value); }
  // The value at a 1-based index; an index outside 1..Size() stops the
  // program (see above).
  int& operator[](int index) { return values_[Checked(index)]; }
  // The value at a 1-based index, read only; checked as above.
  int operator[](int index) const { return values_[Checked(index)]; }
  // Empties the list.
  void RemoveAll() { values_.clear(); }

  // The first value, for a range-for over the values in order.
  int* begin() { return values_.data(); }
  // Behind the last value.
  int* end() { return values_.data() + values_.size(); }
  // The first value, read only.
  const int* begin() const { return values_.data(); }
  // Behind the last value, read only.
  const int* end() const { return values_.data() + values_.size(); }

 private:
  std::size_t Checked(int index) const {
    if (index < 1 || index > Size()) XEBListIndexOutOfRange("XEBRawCollint", index, Size());
    return static_cast<std::size_t>(index - 1);
  }

  std::vector<int> values_;
};
