// A list of texts held by value, indexed from 1.
#pragma once

#include <vector>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBUnicodeString.h"

enum XEBMemoryHandling {
  XEBKeepMemory = 0,     // RemoveAll keeps the list's storage for reuse
  XEBReleaseMemory = 1,  // RemoveAll gives the storage back
};

class XEBPLATFORM_API XEBListValXEBUnicodeString {
 public:
  int Size() const { return static_cast<int>(items_.size()); }

  // Adds a copy of the text at the end.
  void Append(const XEBUnicodeString& text) { items_.push_back(text); }
  void Append(XEBUnicodeString&& text) { items_.push_back(std::move(text)); }

  // The element at a 1-based index; index must lie in 1..Size().
  XEBUnicodeString& operator[](int index) { return items_[static_cast<std::size_t>(index - 1)]; }
  const XEBUnicodeString& operator[](int index) const {
    return items_[static_cast<std::size_t>(index - 1)];
  }

  // The 1-based index of the first element equal to text at or after start
  // (a start below 1 counts as 1), or 0 when there is none.
  int Locate(const XEBUnicodeString& text, int start = 1) const;

  // Empties the list.
  void RemoveAll(XEBMemoryHandling handling = XEBReleaseMemory);

  void Reserve(int count) { items_.reserve(static_cast<std::size_t>(count < 0 ? 0 : count)); }

 private:
  std::vector<XEBUnicodeString> items_;
};
