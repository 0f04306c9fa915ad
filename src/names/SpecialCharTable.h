// The characters that a brief name may not hold.
#pragma once

#include <array>

namespace hfs {

// In their order of search. Each entry is a narrow one-character text. The
// space and the dot are allowed in a brief name and are not listed.
inline constexpr std::array<const char*, 13> SpecialCharTable = {
    "\\", "/", ":", "*", "?", "\"", "|", "<", ">", ",", "!", ";", "@",
};

}  // namespace hfs
