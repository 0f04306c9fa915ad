#include "Listing.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "HalvexFileServices.h"

namespace halvexfs {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view WithoutLeadingZeros(std::u16string_view digits) {
  std::size_t i = 0;
  while (i < digits.size() && digits[i] == u'0') ++i;
  return digits.substr(i);
}

}  // namespace

int CompareVersions(std::u16string_view a, std::u16string_view b) {
  a = WithoutLeadingZeros(a);
  b = WithoutLeadingZeros(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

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

}  // namespace halvexfs
