#include "Utf.h"

#include <cstdint>

#include "SystemRules.h"
#include "platform/XEBUtf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xeb::utf {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

// UTF-16 names (Windows) may hold lone surrogates: read their WTF-8 form
// back, and write every lone surrogate as WTF-8. Byte names (Linux): escape
// what is not UTF-8, and give the bytes back.
constexpr bool kReadWtf8Surrogates = xeb::system::kNamesAreUtf16;
constexpr bool kEscapedBytesAsBytes = !xeb::system::kNamesAreUtf16;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes one sequence of two to four bytes starting at p (lead byte p[0] >=
// 0x80). Returns its length and sets cp, or returns 0 when it is not valid.
// With kSurrogates, an encoded surrogate (WTF-8) counts as valid too.
template <bool kSurrogates>
std::size_t DecodeSequence(const unsigned char* p, std::size_t avail, std::uint32_t& cp) {
  const unsigned char b0 = p[0];
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED && !kSurrogates) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (avail < len || p[1] < lo || p[1] > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if (!IsContinuation(p[k])) return 0;
  }
  switch (len) {
    case 2:
      cp = (std::uint32_t{b0} & 0x1F) << 6 | (p[1] & 0x3Fu);
      break;
    case 3:
      cp = (std::uint32_t{b0} & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
      break;
    default:
      cp = (std::uint32_t{b0} & 0x07) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 |
           (p[3] & 0x3Fu);
      break;
  }
  return len;
}

}  // namespace

std::size_t DecodeNarrow(std::string_view narrow, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(narrow.data());
  const std::size_t n = narrow.size();
  char16_t* const begin = out;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen ASCII bytes at a time: each is zero-extended to its unit.
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(bytes) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    out += 16;
    i += 16;
  }
#endif
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {  // most names are ASCII: one test and one store a byte
      *out++ = static_cast<char16_t>(b);
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t len = DecodeSequence<kReadWtf8Surrogates>(p + i, n - i, cp);
    if (len == 0) {
      *out++ = static_cast<char16_t>(kEscapeBase + b);
      ++i;
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      i += len;
    } else {
      *out++ = static_cast<char16_t>(cp);
      i += len;
    }
  }
  return static_cast<std::size_t>(out - begin);
}

void AppendNarrow(std::string_view narrow, std::u16string& out) {
  const std::size_t base = out.size();
  out.resize(base + narrow.size());
  out.resize(base + DecodeNarrow(narrow, out.data() + base));
}

namespace {

// The narrow form of units, byte by byte into sink: a std::string or a raw
// buffer, so that the cached form and the forms written on the stack for
// system calls are one encoding.
template <class Sink>
void EncodeNarrowTo(std::u16string_view units, Sink& sink) {
  const std::size_t n = units.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = units[i];
    if (u < 0x80) {
      sink.Put(static_cast<char>(u));
    } else if (u < 0x800) {
      sink.Put(static_cast<char>(0xC0 | (u >> 6)));
      sink.Put(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (IsHigh(u) && i + 1 < n && IsLow(units[i + 1])) {
      const std::uint32_t cp =
          0x10000 + ((std::uint32_t{u} - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      sink.Put(static_cast<char>(0xF0 | (cp >> 18)));
      sink.Put(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      sink.Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      sink.Put(static_cast<char>(0x80 | (cp & 0x3F)));
      ++i;
    } else if (kEscapedBytesAsBytes && u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      sink.Put(static_cast<char>(u - kEscapeBase));
    } else {
      // Any other BMP character, or a lone surrogate as WTF-8.
      sink.Put(static_cast<char>(0xE0 | (u >> 12)));
      sink.Put(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      sink.Put(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
}

struct StringSink {
  std::string& out;
  void Put(char c) { out.push_back(c); }
};

struct BufferSink {
  char* next;
  void Put(char c) { *next++ = c; }
};

}  // namespace

void AppendToNarrow(std::u16string_view units, std::string& out) {
  out.reserve(out.size() + units.size());
  StringSink sink{out};
  EncodeNarrowTo(units, sink);
}

std::size_t EncodeNarrow(std::u16string_view units, char* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Eight ASCII units at a time, the common case of a path: each is its byte.
  const __m128i beyond_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (i + 8 <= units.size()) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + i));
    const __m128i high = _mm_cmpeq_epi16(_mm_and_si128(eight, beyond_ascii), zero);
    if (_mm_movemask_epi8(high) != 0xFFFF) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(eight, eight));
    i += 8;
  }
#endif
  // The rest from a unit of its own: no pair is split at an ASCII one.
  BufferSink sink{out + i};
  EncodeNarrowTo(units.substr(i), sink);
  return static_cast<std::size_t>(sink.next - out);
}

std::size_t EncodeStrictUtf8(std::u16string_view units, char* out) {
  char* const begin = out;
  const std::size_t n = units.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t cp = units[i];
    if (IsHigh(units[i]) && i + 1 < n && IsLow(units[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    } else if (IsHigh(units[i]) || IsLow(units[i])) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return static_cast<std::size_t>(out - begin);
}

}  // namespace xeb::utf

std::size_t XEBDecodeUtf8(const char* text, std::size_t size, char32_t* code_point) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (p[0] < 0x80) {
    *code_point = p[0];
    return 1;
  }
  std::uint32_t cp = 0;
  const std::size_t len = xeb::utf::DecodeSequence<false>(p, size, cp);
  if (len != 0) *code_point = cp;
  return len;
}

bool XEBIsUtf8(const char* text, std::size_t size) {
  char32_t cp = 0;
  for (std::size_t i = 0; i < size;) {
    const std::size_t len = XEBDecodeUtf8(text + i, size - i, &cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}
