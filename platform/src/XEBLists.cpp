/*
 * Keeps a growing list of texts in one raw storage block, and adds the narrow string's constructor
 * and the abort for a bad index. The first size_ slots hold live texts and the rest, up to
 * capacity_, is bare memory, so texts are built with placement new and destroyed by hand. An
 * append to a full list runs through AppendGrown, Grow and Resize. Positions shown to callers
 * start at 1, and 0 means not found.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/XEBListIndex.h"
#include "platform/XEBListValXEBUnicodeString.h"
#include "platform/XEBString.h"

void XEBListIndexOutOfRange(const char* list, int index, int size) {
  std::fprintf(stderr, "%s: index %d is outside 1..Size(), size %d\n", list, index, size);
  std::fflush(stderr);
  std::abort();
}

XEBString::XEBString(const char* text) : text_(text != nullptr ? text : "") {}

XEBListValXEBUnicodeString::XEBListValXEBUnicodeString(const XEBListValXEBUnicodeString& other) {
  if (other.size_ == 0) return;
  items_ = static_cast<XEBUnicodeString*>(
      xeb::AllocateListStorage(other.size_ * sizeof(XEBUnicodeString)));
  capacity_ = other.size_;
  try {
    // size_ counts only finished copies, so if one throws, RemoveAll destroys exactly those and
    // frees the block.
    for (; size_ < other.size_; ++size_) new (items_ + size_) XEBUnicodeString(other.items_[size_]);
  } catch (...) {
    RemoveAll(XEBReleaseMemory);
    throw;
  }
}

XEBListValXEBUnicodeString& XEBListValXEBUnicodeString::operator=(
    const XEBListValXEBUnicodeString& other) {
  // The copy is complete before the old texts go, so a throw leaves this list unchanged.
  if (this != &other) *this = XEBListValXEBUnicodeString(other);
  return *this;
}

XEBListValXEBUnicodeString& XEBListValXEBUnicodeString::operator=(
    XEBListValXEBUnicodeString&& other) noexcept {
  if (this != &other) {
    // Leaves this list with null and zeros, which the swaps then hand to other as a valid empty
    // list.
    RemoveAll(XEBReleaseMemory);
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  return *this;
}

int XEBListValXEBUnicodeString::Locate(const XEBUnicodeString& text, int start) const {
  // A start of 3 begins at index 2; 1 or less begins at the front.
  for (std::size_t i = start > 1 ? static_cast<std::size_t>(start - 1) : 0; i < size_; ++i) {
    if (items_[i] == text) return static_cast<int>(i + 1);
  }
  return 0;
}

void XEBListValXEBUnicodeString::RemoveAll(XEBMemoryHandling handling) {
  for (std::size_t i = 0; i < size_; ++i) items_[i].~XEBUnicodeString();
  size_ = 0;
  if (handling == XEBReleaseMemory && items_ != nullptr) {
    xeb::FreeListStorage(items_, capacity_ * sizeof(XEBUnicodeString));
    items_ = nullptr;
    capacity_ = 0;
  }
}

void XEBListValXEBUnicodeString::ReleaseSpareStorage() {
  // Shrinks only a large block that is more than half spare.
  if (capacity_ * sizeof(XEBUnicodeString) >= xeb::kLargeListStorage && capacity_ > 2 * size_) {
    if (size_ == 0) return RemoveAll(XEBReleaseMemory);
    Resize(size_);
  }
}

void XEBListValXEBUnicodeString::Grow(std::size_t min) {
  // Capacity goes 4, 8, 16 and so on, unless min asks for more.
  Resize(std::max(min, capacity_ == 0 ? std::size_t{4} : 2 * capacity_));
}

void XEBListValXEBUnicodeString::Resize(std::size_t capacity) {
  // The texts go over as their bytes and are not destroyed where they were:
  // a text holds no address of itself, so its bytes are the whole of it.
  items_ = static_cast<XEBUnicodeString*>(xeb::ResizeListStorage(
      items_, size_ * sizeof(XEBUnicodeString), capacity_ * sizeof(XEBUnicodeString),
      capacity * sizeof(XEBUnicodeString)));
  capacity_ = capacity;
}

void XEBListValXEBUnicodeString::AppendGrown(XEBUnicodeString&& text) {
  // Taken out of the list before its texts move, should it be one of them.
  XEBUnicodeString taken(std::move(text));
  Grow(size_ + 1);
  new (items_ + size_) XEBUnicodeString(std::move(taken));
  ++size_;
}
