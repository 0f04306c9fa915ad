#include "NarrowPath.h"

#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xeb {
namespace {

// Copies the units in front of the first one that is NUL or outside ASCII as
// bytes, which is what their narrow form is, and returns how many: most paths
// are ASCII throughout, so this one pass both writes them and looks for the NUL
// that must never reach the system.
std::size_t CopyAsciiPrefix(std::u16string_view units, char* out) {
  const std::size_t n = units.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + i));
    // 1 to 0x7F: one less than the unit, taken as unsigned, is at most 0x7E.
    const __m128i ascii =
        _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(1)), _mm_set1_epi16(0x7E)),
                        _mm_setzero_si128());
    if (_mm_movemask_epi8(ascii) != 0xFFFF) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
  }
#endif
  for (; i < n && units[i] != 0 && units[i] < 0x80; ++i) out[i] = static_cast<char>(units[i]);
  return i;
}

}  // namespace

NarrowPath::NarrowPath(const XEBUnicodeString& path) {
  const std::u16string_view units = path.Utf16();
  const std::size_t needed = units.size() * utf::kMaxNarrowBytesPerUnit + 1;
  char* out = stack_;
  if (needed > sizeof stack_) {
    heap_.reset(new char[needed]);
    out = heap_.get();
  }
  const std::size_t ascii = CopyAsciiPrefix(units, out);
  const std::u16string_view rest = units.substr(ascii);
  if (rest.find(u'\0') != std::u16string::npos) return;
  out[ascii + utf::EncodeNarrow(rest, out + ascii)] = '\0';
  text_ = out;
}

}  // namespace xeb
