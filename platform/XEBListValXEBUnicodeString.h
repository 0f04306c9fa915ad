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
#include <new>
#include <utility>

#include "platform/XEBListIndex.h"
#include "platform/XEBPlatformExport.h"
#include "platform/XEBUnicodeString.h"

// What RemoveAll does with the list's storage.
enum XEBMemoryHandling {
  XEBKeepMemory = 0,     // RemoveAll keeps the list's storage for reuse
  XEBReleaseMemory = 1,  // RemoveAll gives the storage back
};

namespace xeb {

// The size in bytes from which a block of list storage is large.
constexpr std::size_t kLargeListStorage = std::size_t{4} << 20;

// Storage for the elements of a list. A large block (a list of a million
// file names takes 64 MB) is mapped on its own where the system can move
// pages (Linux), so that it grows without copying the pages it has filled;
// smaller blocks come from operator new. Every call must be given the size
// the block was asked for.
XEBPLATFORM_API void* AllocateListStorage(std::size_t bytes);
// Gives back a block of AllocateListStorage, with the size it was asked for.
XEBPLATFORM_API void FreeListStorage(void* block, std::size_t bytes) noexcept;
// A block of new_bytes whose first used bytes (at most old_bytes and
// new_bytes) are those of block, which is given back. A large block that
// stays large keeps its pages where the system can move them (Linux: they
// are remapped, neither copied nor faulted in again, and only the pages
// beyond them are fresh); the others are copied byte for byte. On failure
// (std::bad_alloc) block is untouched and still the caller's.
XEBPLATFORM_API void* ResizeListStorage(void* block, std::size_t used, std::size_t old_bytes,
                                        std::size_t new_bytes);

}  // namespace xeb

// A list of texts held by value, indexed from 1 (see above).
//
// The texts lie side by side in one block of list storage. When it grows,
// the texts are moved as bytes (see XEBUnicodeString: a text holds no address
// of itself), so that a list of a million names that outgrows its mapped
// block neither touches nor zeroes a second copy of it.
class XEBPLATFORM_API XEBListValXEBUnicodeString {
 public:
  // The empty list.
  XEBListValXEBUnicodeString() noexcept {}
  // A copy of every text of other, in a block of just their number.
  XEBListValXEBUnicodeString(const XEBListValXEBUnicodeString& other);
  // Takes over other's texts and storage; other is left empty, without storage.
  XEBListValXEBUnicodeString(XEBListValXEBUnicodeString&& other) noexcept
      : items_(other.items_), size_(other.size_), capacity_(other.capacity_) {
    other.items_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  // Copies of other's texts in place of this list's; on failure this list
  // is as it was.
  XEBListValXEBUnicodeString& operator=(const XEBListValXEBUnicodeString& other);
  // Takes over other's texts and storage; this list's are given back.
  XEBListValXEBUnicodeString& operator=(XEBListValXEBUnicodeString&& other) noexcept;
  ~XEBListValXEBUnicodeString() { RemoveAll(XEBReleaseMemory); }

  // The number of texts.
  int Size() const { return static_cast<int>(size_); }

  // Adds a copy of the text at the end (it may be one of this list's).
  void Append(const XEBUnicodeString& text) {
    if (size_ == capacity_) return AppendGrown(XEBUnicodeString(text));
    new (items_ + size_) XEBUnicodeString(text);
    ++size_;
  }
  // Adds the text at the end, taking it over (it may be one of this list's).
  void Append(XEBUnicodeString&& text) {
    if (size_ == capacity_) return AppendGrown(std::move(text));
    new (items_ + size_) XEBUnicodeString(std::move(text));
    ++size_;
  }
  // Adds the text of size bytes of narrow (UTF-8) text at the end, made in
  // place: what a listing does a million times.
  void AppendNarrow(const char* narrow, std::size_t size) {
    if (size_ == capacity_) Grow(size_ + 1);
    new (items_ + size_) XEBUnicodeString(XEBUnicodeString::FromNarrow(narrow, size));
    ++size_;
  }

  // The element at a 1-based index; an index outside 1..Size() stops the
  // program (see above).
  XEBUnicodeString& operator[](int index) { return items_[Checked(index)]; }
  // The element at a 1-based index, read only; checked as above.
  const XEBUnicodeString& operator[](int index) const { return items_[Checked(index)]; }

  // The first text, for a range-for over the texts in order.
  XEBUnicodeString* begin() { return items_; }
  // Behind the last text.
  XEBUnicodeString* end() { return items_ + size_; }
  // The first text, read only.
  const XEBUnicodeString* begin() const { return items_; }
  // Behind the last text, read only.
  const XEBUnicodeString* end() const { return items_ + size_; }

  // The 1-based index of the first element equal to text at or after start
  // (a start below 1 counts as 1), or 0 when there is none.
  int Locate(const XEBUnicodeString& text, int start = 1) const;

  // Empties the list.
  void RemoveAll(XEBMemoryHandling handling = XEBReleaseMemory);

  // Makes room for count texts without changing the list (below 0: none).
  void Reserve(int count) {
    if (count > 0 && static_cast<std::size_t>(count) > capacity_) {
      Resize(static_cast<std::size_t>(count));
    }
  }
  // The number of texts the list has room for without growing.
  int Capacity() const { return static_cast<int>(capacity_); }
  // Gives back the room beyond the texts when it is large (a mapped block,
  // above) and more than half of it is unused: a list filled again and again
  // with about as many texts keeps its block, one left with far fewer than it
  // held gives the rest back. The texts stay as they are (moved, not copied).
  void ReleaseSpareStorage();

 private:
  std::size_t Checked(int index) const {
    if (index < 1 || index > Size()) {
      XEBListIndexOutOfRange("XEBListValXEBUnicodeString", index, Size());
    }
    return static_cast<std::size_t>(index - 1);
  }
  // Room for at least one text more than min - 1, growing geometrically.
  void Grow(std::size_t min);
  // Moves the texts into a block of room for capacity (at least size_) texts.
  void Resize(std::size_t capacity);
  // text is this list's own or a copy made before the list grows.
  void AppendGrown(XEBUnicodeString&& text);

  XEBUnicodeString* items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
