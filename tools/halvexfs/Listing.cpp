#include "Listing.h"

#include <algorithm>
#include <cstdint>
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

std::vector<std::size_t> VersionRanks(
    std::size_t count, const std::function<const XEBUnicodeString&(std::size_t)>& name) {
  // The names' indices sorted by part, highest version first, then ranked
  // along that order: a few bytes a name, where copies of every part's
  // name and version would cost hundreds in a folder of a million.
  std::vector<std::uint32_t> bases(count);
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) {
    bases[i] = static_cast<std::uint32_t>(VersionedBaseSize(name(i)));
    order[i] = static_cast<std::uint32_t>(i);
  }
  const auto base_of = [&](std::uint32_t i) { return name(i).Utf16().substr(0, bases[i]); };
  const auto version_of = [&](std::uint32_t i) {
    const std::u16string_view units = name(i).Utf16();
    return bases[i] == units.size() ? std::u16string_view() : units.substr(bases[i] + 1);
  };
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int base = base_of(a).compare(base_of(b));
    if (base != 0) return base < 0;
    return CompareVersions(version_of(a), version_of(b)) > 0;
  });
  std::vector<std::size_t> ranks(count, 0);
  std::size_t rank = 0;
  for (std::size_t k = 1; k < count; ++k) {
    const std::uint32_t here = order[k], before = order[k - 1];
    if (base_of(here) != base_of(before)) {
      rank = 0;
    } else if (CompareVersions(version_of(here), version_of(before)) != 0) {
      ++rank;
    }
    ranks[here] = rank;
  }
  return ranks;
}

}  // namespace halvexfs
