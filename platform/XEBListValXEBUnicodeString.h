// A list of texts held by value, indexed from 1.
//
// operator[] checks its index in every build: an index outside 1..Size()
// (0 included, the first index of a loop written for lists that count from
// 0) stops the program with a message that names the index and the size, as
// hardened standard libraries do, and never touches memory outside the list.
// begin() and end() walk the texts in order, for a range-for that needs no
// index at all:
//
//   for (const XEBUnicodeString& name : names) ...
#pragma once

#include <vector>

#include "platform/XEBListIndex.h"
#include "platform/XEBPlatformExport.h"
#include "platform/XEBUnicodeString.h"

// What RemoveAll does with the list's storage.
enum XEBMemoryHandling {
  XEBKeepMemory = 0,     // RemoveAll keeps the list's storage for reuse
  XEBReleaseMemory = 1,  // RemoveAll gives the storage back
};

// A list of texts held by value, indexed from 1 (see above).
class XEBPLATFORM_API XEBListValXEBUnicodeString {
 public:
  // The number of texts.
  int Size() const { return static_cast<int>(items_.size()); }

  // Adds a copy of the text at the end.
  void Append(const XEBUnicodeString& text) { items_.push_back(text); }
  // Adds the text at the end, taking it over.
  void Append(XEBUnicodeString&& text) { items_.push_back(std::move(text)); }

  // The element at a 1-based index; an index outside 1..Size() stops the
  // program (see above).
  XEBUnicodeString& operator[](int index) { return items_[Checked(index)]; }
  // The element at a 1-based index, read only; checked as above.
  const XEBUnicodeString& operator[](int index) const { return items_[Checked(index)]; }

  // The first text, for a range-for over the texts in order.
  XEBUnicodeString* begin() { return items_.data(); }
  // Behind the last text.
  XEBUnicodeString* end() { return items_.data() + items_.size(); }
  // The first text, read only.
  const XEBUnicodeString* begin() const { return items_.data(); }
  // Behind the last text, read only.
  const XEBUnicodeString* end() const { return items_.data() + items_.size(); }

  // The 1-based index of the first element equal to text at or after start
  // (a start below 1 counts as 1), or 0 when there is none.
  int Locate(const XEBUnicodeString& text, int start = 1) const;

  // Empties the list.
  void RemoveAll(XEBMemoryHandling handling = XEBReleaseMemory);

  // Makes room for count texts without changing the list (below 0: none).
  void Reserve(int count) { items_.reserve(static_cast<std::size_t>(count < 0 ? 0 : count)); }

 private:
  std::size_t Checked(int index) const {
    if (index < 1 || index > Size()) {
      XEBListIndexOutOfRange("XEBListValXEBUnicodeString", index, Size());
    }
    return static_cast<std::size_t>(index - 1);
  }

  std::vector<XEBUnicodeString> items_;
};
