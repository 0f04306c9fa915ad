// What `halvexfs ls` does beyond the listing service: natural name order,
// versioned names and their latest versions, entry kinds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// Negative, zero or positive as version a is lower than, equal to or higher
// than b (both as VersionedName::version holds them).
int CompareVersions(std::u16string_view a, std::u16string_view b);

// For each of count names (name(i) gives the i-th), the rank of its version
// among the versions of its part, counted from the highest: 0 for the
// latest, 1 for the one below, ...; names that hold the same version share a
// rank (bracket.prt.03 and bracket.prt.3). No name is copied.
std::vector<std::uint32_t> VersionRanks(
    std::size_t count, const std::function<const XEBUnicodeString&(std::size_t)>& name);

}  // namespace halvexfs
