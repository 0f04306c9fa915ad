// Conversions between UTF-16 code units and narrow text.
//
// The narrow form is UTF-8 that carries every file name through unchanged; see
// XEBUnicodeString.h for the rules. These are the only places that know them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xeb::utf {

// Appends the code units of narrow text to out.
void AppendNarrow(std::string_view narrow, std::u16string& out);

// Appends the narrow form of the units to out.
void AppendToNarrow(std::u16string_view units, std::string& out);

// The longest narrow form of one code unit: a pair of units takes 4 bytes.
inline constexpr std::size_t kMaxNarrowBytesPerUnit = 3;

// Writes the narrow form of the units (AppendToNarrow's) to out, which must
// have room for kMaxNarrowBytesPerUnit bytes per unit; returns the number of
// bytes written, no NUL added.
std::size_t EncodeNarrow(std::u16string_view units, char* out);

// Writes valid UTF-8 (a lone surrogate becomes U+FFFD) to out, which must have
// room for 3 bytes per unit; returns the number of bytes written.
std::size_t EncodeStrictUtf8(std::u16string_view units, char* out);

}  // namespace xeb::utf
