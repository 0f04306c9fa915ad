#include "names/ExtensionSpan.h"

#include <algorithm>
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
static_assert(XEBUnicodeString::kInlineUnits >= kBlock, "a text's storage holds a whole block");

// Masks of one block, two bits for each unit (as _mm_movemask_epi8 gives them).
struct BlockMasks {
  unsigned dot;
  unsigned stop;     // dots and separators
  unsigned version;  // digits and stars
};

BlockMasks Classify(__m128i v) {
  const __m128i dot = _mm_cmpeq_epi16(v, _mm_set1_epi16('.'));
  const __m128i stop = _mm_or_si128(dot, _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('/')),
                                                      _mm_cmpeq_epi16(v, _mm_set1_epi16('\\'))));
  // A digit is a unit whose distance above '0', taken as unsigned, is at most 9.
  const __m128i digit =
      _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16('0')), _mm_set1_epi16(9)),
                      _mm_setzero_si128());
  const __m128i version = _mm_or_si128(digit, _mm_cmpeq_epi16(v, _mm_set1_epi16('*')));
  return {static_cast<unsigned>(_mm_movemask_epi8(dot)),
          static_cast<unsigned>(_mm_movemask_epi8(stop)),
          static_cast<unsigned>(_mm_movemask_epi8(version))};
}

// The highest set bit of mask, 0 when there is none.
int HighestBit(unsigned mask) { return 31 ^ __builtin_clz(mask | 1u); }
// 1 when value (below 2^31) is 0, else 0.
unsigned IsZero(unsigned value) { return (value - 1u) >> 31; }

}  // namespace

// Most file names are settled by their last eight characters: the last dot or
// separator lies among them and, behind a version suffix, the dot in front of
// it too; a name of eight characters or fewer always is. Those are answered
// from one 128-bit block, without a branch on what the name holds: in a
// folder's mix of versioned, plain and bare names any such branch goes the
// wrong way often enough to cost more than the block itself. The block of a
// short name is read from its first unit, within the text's storage, and the
// units past its end are masked off. Every other name takes the portable
// scans, which then read no character more than twice.
void FindExtensionSpan(const XEBUnicodeString& name, int& start, int& length) {
  const std::u16string_view units = name.Utf16();
  const int size = static_cast<int>(units.size());
  const int base = std::max(size - kBlock, 0);  // the name's index of the block's first unit
  const int end = size - base;                  // the block's units that belong to the name
  const unsigned valid = (1u << (2 * end)) - 1;
  const BlockMasks masks =
      Classify(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + base)));
  const unsigned stop = masks.stop & valid;
  const unsigned dots = masks.dot & valid;
  const int last = HighestBit(stop);  // of the last dot or separator
  const unsigned tail = valid & (~1u << last);
  const unsigned below = stop & ((1u << (last & ~1)) - 1);  // stops in front of the last
  const unsigned versioned = IsZero(tail & ~masks.version) & (1u - IsZero(tail));
  // Settled in front of the block: no stop in it, or a version suffix whose
  // dot has none in front of it there.
  const unsigned further =
      (1u - IsZero(static_cast<unsigned>(base))) & (IsZero(stop) | (versioned & IsZero(below)));
  if (__builtin_expect(further != 0, 0)) {
    return detail::FindExtensionSpanPortable(name, start, length);
  }
  const int previous_last = HighestBit(below);
  // All ones when the extension ends at the last dot and starts behind the one
  // in front of it (model.prt.3), else 0; then selected with masks.
  const int behind_previous = -static_cast<int>(versioned & ((dots & below) >> previous_last));
  const int dot = last >> 1;
  const int previous = previous_last >> 1;
  const int from = dot ^ ((dot ^ previous) & behind_previous);  // the dot in front of it
  const int to = end ^ ((end ^ dot) & behind_previous);         // where it ends
  const int found = -static_cast<int>((dots >> last) & 1u);     // the last stop is a dot
  start = (base + from + 1) | ~found;
  length = (to - from - 1) & found;
}

#else

void FindExtensionSpan(const XEBUnicodeString& name, int& start, int& length) {
  detail::FindExtensionSpanPortable(name, start, length);
}

#endif

}  // namespace hfs
