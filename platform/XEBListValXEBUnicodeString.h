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

#include <cstddef>
#include <vector>

#include "platform/XEBListIndex.h"
#include "platform/XEBPlatformExport.h"
#include "platform/XEBUnicodeString.h"

// What RemoveAll does with the list's storage.
enum XEBMemoryHandling {
  XEBKeepMemory = 0,     // RemoveAll keeps the list's storage for reuse
  XEBReleaseMemory = 1,  // RemoveAll gives the storage back
};

namespace xeb {

// Storage for the elements of a list. A large block (a list of a million
// file names takes 64 MB) is mapped on its own and, where the system offers
// it, backed by huge pages: filling it then costs a few dozen page faults
// instead of tens of thousands. Smaller blocks come from operator new.
// FreeListStorage must be given the size the block was asked for.
XEBPLATFORM_API void* AllocateListStorage(std::size_t bytes);
// Gives back a block of AllocateListStorage, with the size it was asked for.
XEBPLATFORM_API void FreeListStorage(void* block, std::size_t bytes) noexcept;

// The standard allocator interface over the list storage above.
template <class T>
struct ListAllocator {
  using value_type = T;  // what it allocates
  ListAllocator() = default;
  // Any list allocator may free what another allocated.
  template <class U>
  ListAllocator(const ListAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)
  // Storage for n elements.
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateListStorage(n * sizeof(T))); }
  // Gives back storage for n elements from allocate.
  void deallocate(T* p, std::size_t n) noexcept { FreeListStorage(p, n * sizeof(T)); }
  // All list allocators are interchangeable.
  friend bool operator==(const ListAllocator&, const ListAllocator&) { return true; }
  // Never: all list allocators are interchangeable.
  friend bool operator!=(const ListAllocator&, const ListAllocator&) { return false; }
};

}  // namespace xeb

// A list of texts held by value, indexed from 1 (see above).
class XEBPLATFORM_API XEBListValXEBUnicodeString {
 public:
  // The number of texts.
  int Size() const { return static_cast<int>(items_.size()); }

  // Adds a copy of the text at the end.
  void Append(const XEBUnicodeString& text) { items_.push_back(text); }
  // Adds the text at the end, taking it over.
  void Append(XEBUnicodeString&& text) { items_.push_back(std::move(text)); }
  // Adds the text of size bytes of narrow (UTF-8) text at the end, made in
  // place: what a listing does a million times.
  void AppendNarrow(const char* narrow, std::size_t size) {
    items_.emplace_back(FromNarrow{narrow, size});
  }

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
  // The number of texts the list has room for without growing.
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  // Gives back the room beyond the texts when it is large (a mapped block,
  // above) and more than half of it is unused: a list filled again and again
  // with about as many texts keeps its block, one left with far fewer than it
  // held gives the rest back. The texts stay as they are (moved, not copied).
  void ReleaseSpareStorage();

 private:
  // Converts to the text in the list's own slot (a returned text is
  // constructed where the conversion's result goes).
  struct FromNarrow {
    const char* narrow;
    std::size_t size;
    operator XEBUnicodeString() const {  // NOLINT(google-explicit-constructor)
      return XEBUnicodeString::FromNarrow(narrow, size);
    }
  };

  std::size_t Checked(int index) const {
    if (index < 1 || index > Size()) {
      XEBListIndexOutOfRange("XEBListValXEBUnicodeString", index, Size());
    }
    return static_cast<std::size_t>(index - 1);
  }

  std::vector<XEBUnicodeString, xeb::ListAllocator<XEBUnicodeString>> items_;
};
