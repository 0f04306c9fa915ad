#include "names/ExtensionSpan.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hfs {
namespace {

// What a character means to the scans, as bits, so that a scan keeps its one
// loop branch (a dot or a separator ends it) and tracks the version mark
// without branching.
enum : std::uint8_t { kDot = 1, kSeparator = 2, kVersion = 4 };

constexpr std::array<std::uint8_t, 128> MakeClasses() {
  std::array<std::uint8_t, 128> classes{};
  classes['.'] = kDot;
  classes['/'] = kSeparator;
  classes['\\'] = kSeparator;
  classes['*'] = kVersion;
  for (char c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = kVersion;
  return classes;
}
constexpr std::array<std::uint8_t, 128> kClasses = MakeClasses();

// Characters outside ASCII are ordinary name characters; so is every byte of
// a multi-byte UTF-8 sequence.
template <class Unit>
std::uint8_t ClassOf(Unit c) {
  return c < 128 ? kClasses[c] : std::uint8_t{0};
}

// The rule itself, over UTF-16 units or over UTF-8 bytes: every character it
// looks at is ASCII, and ASCII stands for itself in both forms.
template <class Unit>
void ScanExtension(const Unit* text, int size, int& start, int& length) {
  start = -1;
  length = 0;
  if (size == 0) return;

  // First scan: the last dot of the file name, and whether everything behind
  // it looks like a version suffix.
  std::uint8_t version_like = kVersion;
  int dot = size - 1;
  std::uint8_t found = 0;
  for (; dot >= 0; --dot) {
    found = ClassOf(text[dot]);
    if (found & (kDot | kSeparator)) break;
    version_like &= found;
  }
  if (found != kDot) return;  // a separator first, or no dot at all

  // Second scan, only behind a version suffix candidate: the dot before it.
  if (version_like && dot < size - 1) {
    for (int previous = dot - 1; previous >= 0; --previous) {
      const std::uint8_t c = ClassOf(text[previous]);
      if (c & (kDot | kSeparator)) {
        if (c == kSeparator) break;
        start = previous + 1;
        length = dot - previous - 1;
        return;
      }
    }
  }
  start = dot + 1;
  length = size - dot - 1;
}

}  // namespace

namespace detail {

void FindExtensionSpanPortable(const XEBUnicodeString& name, int& start, int& length) {
  const std::u16string_view units = name.Utf16();
  ScanExtension(units.data(), static_cast<int>(units.size()), start, length);
}

}  // namespace detail

void FindExtensionSpan(std::string_view narrow, int& start, int& length) {
  ScanExtension(reinterpret_cast<const unsigned char*>(narrow.data()),
                static_cast<int>(narrow.size()), start, length);
}

#if defined(__SSE2__)

namespace {

constexpr int kBlock = 8;  // UTF-16 units in one 128-bit register

// Masks of one block, two bits for each unit (as _mm_movemask_epi8 gives them).
struct BlockMasks {
  unsigned dot;
  unsigned stop;         // dots and separators
  unsigned not_version;  // neither a digit nor a star
};

BlockMasks Classify(__m128i v) {
  const __m128i dot = _mm_cmpeq_epi16(v, _mm_set1_epi16('.'));
  const __m128i separator = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('/')),
                                         _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
  // Signed comparisons: units from 0x8000 up compare below '0' and are no digit.
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16('0' - 1)),
                                      _mm_cmplt_epi16(v, _mm_set1_epi16('9' + 1)));
  const __m128i version = _mm_or_si128(digit, _mm_cmpeq_epi16(v, _mm_set1_epi16('*')));
  const auto dots = static_cast<unsigned>(_mm_movemask_epi8(dot));
  return {dots, dots | static_cast<unsigned>(_mm_movemask_epi8(separator)),
          ~static_cast<unsigned>(_mm_movemask_epi8(version)) & 0xFFFFu};
}

// The index in its block of the highest unit whose bits are set in mask (not 0).
int HighestUnit(unsigned mask) { return (31 - __builtin_clz(mask)) / 2; }

}  // namespace

// Most file names are settled by their last eight characters: the last dot or
// separator lies among them and, behind a version suffix, the dot in front of
// it too. Those are answered from one 128-bit block; every other name takes
// the portable scans, which then read no character more than twice.
void FindExtensionSpan(const XEBUnicodeString& name, int& start, int& length) {
  const std::u16string_view units = name.Utf16();
  const int size = static_cast<int>(units.size());
  if (size >= kBlock) {
    const BlockMasks masks =
        Classify(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + (size - kBlock))));
    if (masks.stop != 0) {
      const int unit = HighestUnit(masks.stop);  // the last dot or separator
      const unsigned bit = 1u << (2 * unit);
      const bool is_dot = (masks.dot & bit) != 0;
      const bool versioned = (masks.not_version >> (2 * unit + 2)) == 0 && unit < kBlock - 1;
      const unsigned below = masks.stop & (bit - 1);
      if (!versioned || below != 0) {
        const int dot = size - kBlock + unit;
        const int previous_unit = HighestUnit(below | 1u);
        const bool previous_dot = versioned && ((masks.dot >> (2 * previous_unit)) & 1u) != 0;
        const int previous = size - kBlock + previous_unit;
        const int found_start = previous_dot ? previous + 1 : dot + 1;
        const int found_length = previous_dot ? dot - previous - 1 : size - dot - 1;
        start = is_dot ? found_start : -1;
        length = is_dot ? found_length : 0;
        return;
      }
    }
  }
  detail::FindExtensionSpanPortable(name, start, length);
}

#else

void FindExtensionSpan(const XEBUnicodeString& name, int& start, int& length) {
  detail::FindExtensionSpanPortable(name, start, length);
}

#endif

}  // namespace hfs
