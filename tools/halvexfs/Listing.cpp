#include "Listing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

#include "HalvexFileServices.h"

namespace halvexfs {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

template <typename Unit>
std::basic_string_view<Unit> WithoutLeadingZeros(std::basic_string_view<Unit> digits) {
  std::size_t i = 0;
  while (i < digits.size() && digits[i] == Unit('0')) ++i;
  return digits.substr(i);
}

template <typename Unit>
int CompareDigits(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) {
  a = WithoutLeadingZeros(a);
  b = WithoutLeadingZeros(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Asks for the memory at p to be brought near: a hint, with no effect on
// what the program computes.
inline void PrefetchFor(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace

int CompareVersions(std::u16string_view a, std::u16string_view b) { return CompareDigits(a, b); }

int NaturalCompare(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t end_a = i, end_b = j;
      while (end_a < a.size() && IsDigit(a[end_a])) ++end_a;
      while (end_b < b.size() && IsDigit(b[end_b])) ++end_b;
      const int by_value = CompareVersions(a.substr(i, end_a - i), b.substr(j, end_b - j));
      if (by_value != 0) return by_value;
      i = end_a, j = end_b;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i, ++j;
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

std::size_t VersionedBaseSize(const XEBUnicodeString& name) {
  XEBUnicodeString copy = name;
  const std::size_t extension = HalvexFileServices::GetFileExtension(copy, 0).Utf16().size();
  const XEBUnicodeString with_version = HalvexFileServices::GetFileExtension(copy, 1);
  const std::u16string_view version = with_version.Utf16();
  if (version.size() > extension + 1) {
    const std::u16string_view suffix = version.substr(extension + 1);
    if (std::all_of(suffix.begin(), suffix.end(), IsDigit)) {
      return static_cast<std::size_t>(name.GetLengthInChar()) - suffix.size() - 1;
    }
  }
  return static_cast<std::size_t>(name.GetLengthInChar());
}

std::size_t VersionedBaseSize(std::string_view name) {
  // The last dot, with a tail of digits behind it and a further dot in front
  // within the file name: the digits are a version. Anything else in the
  // tail (a star too) makes the whole name the part's.
  std::size_t dot = name.size();
  while (dot > 0 && name[dot - 1] >= '0' && name[dot - 1] <= '9') --dot;
  if (dot == name.size() || dot == 0 || name[dot - 1] != '.') return name.size();
  for (std::size_t i = dot - 1; i > 0; --i) {
    const char c = name[i - 1];
    if (c == '.') return dot - 1;
    if (c == '/' || c == '\\') break;
  }
  return name.size();
}

VersionedName SplitVersion(const XEBUnicodeString& name) {
  const std::u16string_view units = name.Utf16();
  const std::size_t base = VersionedBaseSize(name);
  if (base == units.size()) return {std::u16string(units), std::u16string()};
  return {std::u16string(units.substr(0, base)),
          std::u16string(WithoutLeadingZeros(units.substr(base + 1)))};
}

std::vector<std::uint32_t> VersionRanks(
    std::size_t count, const std::function<const XEBUnicodeString&(std::size_t)>& name) {
  // The names sorted by part, highest version first, then ranked along that
  // order. The sort compares a hash of each part's name, so that it stays
  // in one small array; the names themselves are read only where two hashes
  // are equal (the same part, or a collision, which the names then tell
  // apart). A few bytes a name, where copies of every part's name and
  // version would cost hundreds in a folder of a million.
  struct Key {
    std::uint64_t hash;
    std::uint32_t index;
    std::uint32_t base;  // units of the part's name
  };
  std::vector<Key> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const XEBUnicodeString& text = name(i);
    const auto base = static_cast<std::uint32_t>(VersionedBaseSize(text));
    keys[i] = {std::hash<std::u16string_view>{}(text.Utf16().substr(0, base)),
               static_cast<std::uint32_t>(i), base};
  }
  const auto base_of = [&](const Key& k) { return name(k.index).Utf16().substr(0, k.base); };
  const auto version_of = [&](const Key& k) {
    const std::u16string_view units = name(k.index).Utf16();
    return k.base == units.size() ? std::u16string_view() : units.substr(k.base + 1);
  };
  // Negative, zero or positive: a's part before, the same as or after b's.
  const auto part_order = [&](const Key& a, const Key& b) {
    if (a.hash != b.hash) return a.hash < b.hash ? -1 : 1;
    return base_of(a).compare(base_of(b));
  };
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    const int part = part_order(a, b);
    if (part != 0) return part < 0;
    return CompareVersions(version_of(a), version_of(b)) > 0;
  });
  std::vector<std::uint32_t> ranks(count, 0);
  std::uint32_t rank = 0;
  for (std::size_t k = 1; k < count; ++k) {
    if (part_order(keys[k], keys[k - 1]) != 0) {
      rank = 0;
    } else if (CompareVersions(version_of(keys[k]), version_of(keys[k - 1])) != 0) {
      ++rank;
    }
    ranks[keys[k].index] = rank;
  }
  return ranks;
}

bool FolderNames::Add(std::string_view name) {
  if (name.size() > std::numeric_limits<std::uint32_t>::max() - bytes_.size()) return false;
  const std::string_view base = name.substr(0, VersionedBaseSize(name));
  std::uint32_t hash = 0;
  if (hash_ != nullptr) {
    hash = hash_(base);
  } else {
    const std::size_t full = std::hash<std::string_view>{}(base);
    hash = static_cast<std::uint32_t>(full ^ (static_cast<std::uint64_t>(full) >> 32));
  }
  keys_.push_back({hash, static_cast<std::uint32_t>(ends_.size())});
  bytes_.append(name.data(), name.size());
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  return true;
}

void FolderNames::Clear() {
  bytes_.clear();
  ends_.clear();
  keys_.clear();
}

void FolderNames::MarkLatest(std::vector<std::uint8_t>& latest) {
  const std::size_t count = keys_.size();
  // A name alone with its hash is alone in its part, and so its latest
  // version: only names whose hashes meet are read again. They are brought
  // together by a radix sort on the hash, three passes of 11 bits.
  constexpr int kBits = 11, kPasses = 3;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  std::array<std::array<std::uint32_t, kBuckets>, kPasses> counts{};
  for (const Key& k : keys_) {
    for (int p = 0; p < kPasses; ++p) ++counts[p][(k.hash >> (p * kBits)) & (kBuckets - 1)];
  }
  sorted_.resize_for_overwrite(count);
  GrowingArray<Key>* from = &keys_;
  GrowingArray<Key>* to = &sorted_;
  for (int p = 0; p < kPasses; ++p) {
    std::array<std::uint32_t, kBuckets>& at = counts[p];
    std::uint32_t sum = 0;
    for (std::uint32_t& c : at) sum += std::exchange(c, sum);
    for (const Key& k : *from) (*to)[at[(k.hash >> (p * kBits)) & (kBuckets - 1)]++] = k;
    std::swap(from, to);
  }
  Key* const keys = from->data();
  latest.assign(count, 1);

  // Members [begin, end) of the run being read, all of one part.
  const auto mark = [&](std::size_t begin, std::size_t end) {
    std::string_view highest = run_[begin].version;
    for (std::size_t m = begin + 1; m < end; ++m) {
      if (CompareDigits(run_[m].version, highest) > 0) highest = run_[m].version;
    }
    for (std::size_t m = begin; m < end; ++m) {
      latest[run_[m].index] = CompareDigits(run_[m].version, highest) == 0 ? 1 : 0;
    }
  };
  // The names read come from all over the block: each is asked for well
  // before it is read, the end of a name before its bytes, so that the
  // reads wait on the memory together rather than one after another.
  constexpr std::size_t kEndsAhead = 48, kBytesAhead = 24;
  std::size_t ends_asked = 0, bytes_asked = 0;
  const auto meets = [&](std::size_t k) {
    return (k > 0 && keys[k - 1].hash == keys[k].hash) ||
           (k + 1 < count && keys[k + 1].hash == keys[k].hash);
  };
  const auto ask_up_to = [&](std::size_t k) {
    for (const std::size_t last = std::min(count, k + kEndsAhead); ends_asked < last;
         ++ends_asked) {
      if (meets(ends_asked)) PrefetchFor(&ends_[keys[ends_asked].index]);
    }
    for (const std::size_t last = std::min(count, k + kBytesAhead); bytes_asked < last;
         ++bytes_asked) {
      if (!meets(bytes_asked)) continue;
      const std::uint32_t index = keys[bytes_asked].index;
      PrefetchFor(bytes_.data() + (index == 0 ? 0 : ends_[index - 1]));
      PrefetchFor(bytes_.data() + ends_[index] - 1);
    }
  };
  for (std::size_t begin = 0, end = 0; begin < count; begin = end) {
    end = begin + 1;
    while (end < count && keys[end].hash == keys[begin].hash) ++end;
    if (end - begin == 1) continue;
    ask_up_to(begin);
    run_.clear();
    bool one_part = true;
    for (std::size_t k = begin; k < end; ++k) {
      const std::string_view name = (*this)[keys[k].index];
      const std::size_t base = VersionedBaseSize(name);
      run_.push_back({name.substr(0, base),
                      base == name.size() ? std::string_view() : name.substr(base + 1),
                      keys[k].index});
      one_part = one_part && run_.back().base == run_.front().base;
    }
    if (one_part) {
      mark(0, run_.size());
      continue;
    }
    // Parts whose hashes meet: told apart by their names.
    std::sort(run_.begin(), run_.end(),
              [](const Member& a, const Member& b) { return a.base < b.base; });
    for (std::size_t part = 0, next = 0; part < run_.size(); part = next) {
      next = part + 1;
      while (next < run_.size() && run_[next].base == run_[part].base) ++next;
      mark(part, next);
    }
  }
}

}  // namespace halvexfs
