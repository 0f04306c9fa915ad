#include "Listing.h"

#include <algorithm>
#include <map>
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

VersionedName SplitVersion(const XEBUnicodeString& name) {
  XEBUnicodeString copy = name;
  const std::size_t extension = HalvexFileServices::GetFileExtension(copy, 0).Utf16().size();
  const std::u16string with_version(HalvexFileServices::GetFileExtension(copy, 1).Utf16());
  const std::u16string_view units = name.Utf16();
  if (with_version.size() > extension + 1) {
    const std::u16string_view suffix = std::u16string_view(with_version).substr(extension + 1);
    if (std::all_of(suffix.begin(), suffix.end(), IsDigit)) {
      return {std::u16string(units.substr(0, units.size() - suffix.size() - 1)),
              std::u16string(WithoutLeadingZeros(suffix))};
    }
  }
  return {std::u16string(units), std::u16string()};
}

std::vector<std::size_t> VersionRanks(
    std::size_t count, const std::function<const XEBUnicodeString&(std::size_t)>& name) {
  // part -> (version, index) of each of its names
  std::map<std::u16string, std::vector<std::pair<std::u16string, std::size_t>>> parts;
  for (std::size_t i = 0; i < count; ++i) {
    VersionedName split = SplitVersion(name(i));
    parts[std::move(split.base)].emplace_back(std::move(split.version), i);
  }
  std::vector<std::size_t> ranks(count, 0);
  for (auto& [base, versions] : parts) {
    std::sort(versions.begin(), versions.end(),
              [](const auto& a, const auto& b) { return CompareVersions(a.first, b.first) > 0; });
    std::size_t rank = 0;
    for (std::size_t k = 0; k < versions.size(); ++k) {
      if (k > 0 && CompareVersions(versions[k].first, versions[k - 1].first) != 0) ++rank;
      ranks[versions[k].second] = rank;
    }
  }
  return ranks;
}

}  // namespace halvexfs
