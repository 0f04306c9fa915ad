// What `halvexfs ls` does beyond the listing service: natural name order,
// versioned names and their latest versions, entry kinds.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/XEBUnicodeString.h"

namespace halvexfs {

// Natural order of two names: runs of ASCII digits compare by their value,
// everything else unit by unit, so part2 comes before part10. Names equal
// in that order (part01, part1) fall back to the plain order of their units.
// Negative, zero or positive as a is before, equal to or after b.
int NaturalCompare(std::u16string_view a, std::u16string_view b);

// A file name seen as a version of a part: bracket.prt.3 is version 3 of
// bracket.prt, and bracket.prt itself version 0. The version suffix is the
// one the extension analysis finds (digits behind the extension); a suffix
// holding a star (model.prt.*) is no number, and such a name stands alone
// as version 0 of itself.
struct VersionedName {
  std::u16string base;     // the name without ".<version>"
  std::u16string version;  // the digits without leading zeros; empty for 0
};
VersionedName SplitVersion(const XEBUnicodeString& name);
// The units of name that SplitVersion gives as its base: all of them when
// there is no version.
std::size_t VersionedBaseSize(const XEBUnicodeString& name);

// The same on a name's narrow bytes (UTF-8, or the bytes a directory read
// gives): the dots, digits and separators the split looks at are single
// bytes there, so it cuts the bytes where the other cuts the units.
std::size_t VersionedBaseSize(std::string_view name);

// Negative, zero or positive as version a is lower than, equal to or higher
// than b (both as VersionedName::version holds them).
int CompareVersions(std::u16string_view a, std::u16string_view b);

// For each of count names (name(i) gives the i-th), the rank of its version
// among the versions of its part, counted from the highest: 0 for the
// latest, 1 for the one below, ...; names that hold the same version share a
// rank (bracket.prt.03 and bracket.prt.3). No name is copied.
std::vector<std::uint32_t> VersionRanks(
    std::size_t count, const std::function<const XEBUnicodeString&(std::size_t)>& name);

// An array of plain values that grows with realloc, which moves a large
// block by remapping its pages where the system can, instead of copying it
// into fresh pages and giving the old ones back. Throws std::bad_alloc as
// a vector does; what it held stays then.
template <typename T>
class GrowingArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  GrowingArray() = default;
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;
  ~GrowingArray() { std::free(data_); }

  void push_back(const T& value) {
    if (size_ == capacity_) Reserve(size_ + 1);
    data_[size_++] = value;
  }
  void append(const T* values, std::size_t count) {
    if (count > capacity_ - size_) Reserve(size_ + count);
    if (count != 0) std::memcpy(data_ + size_, values, count * sizeof(T));
    size_ += count;
  }
  // Grows to count values; the new ones are not set.
  void resize_for_overwrite(std::size_t count) {
    if (count > capacity_) Reserve(count);
    size_ = count;
  }
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 private:
  void Reserve(std::size_t need) {
    std::size_t capacity = capacity_ < 1024 ? 1024 : capacity_ * 2;
    if (capacity < need) capacity = need;
    if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* grown = std::realloc(data_, capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The names of one folder as the directory read gives their bytes, kept one
// after another in one block, and which of them hold the latest version of
// their part. Emptying keeps the storage for the next folder.
class FolderNames {
 public:
  // hash gives the hash of a part's name; a test may pass one that makes
  // parts meet. Without it, std::hash.
  explicit FolderNames(std::uint32_t (*hash)(std::string_view) = nullptr) : hash_(hash) {}

  // Appends name; false, with nothing appended, when the block cannot hold
  // it (4 GiB of names).
  bool Add(std::string_view name);
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_.data() + begin, ends_[i] - begin);
  }
  void Clear();

  // Sets latest[i] to 1 where the i-th name's version is the highest among
  // its part's (equal versions all count: a.prt.03 and a.prt.3), else 0:
  // what VersionRanks ranks 0. latest holds size() values after.
  void MarkLatest(std::vector<std::uint8_t>& latest);

 private:
  struct Key {
    std::uint32_t hash;   // of the part's name
    std::uint32_t index;  // of the name
  };
  // A name of a run of keys whose hashes meet, split.
  struct Member {
    std::string_view base, version;
    std::uint32_t index;
  };
  std::uint32_t (*hash_)(std::string_view);
  GrowingArray<char> bytes_;
  GrowingArray<std::uint32_t> ends_;
  GrowingArray<Key> keys_, sorted_;
  std::vector<Member> run_;
};

}  // namespace halvexfs
