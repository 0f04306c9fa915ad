// Well-formed UTF-8, judged once for the whole house.
//
// Well-formed means what Unicode's table of well-formed byte sequences
// allows: no overlong form ("\xC0\xAF" for '/'), no encoded surrogate
// ("\xED\xA0\x80"), nothing past U+10FFFF ("\xF4\x90\x80\x80"), no stray
// continuation byte and no sequence cut short. Every reader of UTF-8 in the
// platform, the services and the tool asks here.
#pragma once

#include <cstddef>

#include "platform/XEBPlatformExport.h"

// Decodes the sequence that begins text (size bytes available, size > 0):
// returns its length, 1 to 4, and sets *code_point; returns 0 when text does
// not begin with a well-formed sequence, *code_point then untouched.
//   "A"            => 1, U+0041
//   "\xF0\x90\x80\x80" => 4, U+10000
//   "\xED\xA0\x80" => 0 (a surrogate)
//   "\xE2\x82"     => 0 (cut short)
XEBPLATFORM_API std::size_t XEBDecodeUtf8(const char* text, std::size_t size, char32_t* code_point);

// Whether the size bytes of text are well-formed UTF-8 throughout; true for
// no bytes at all.
XEBPLATFORM_API bool XEBIsUtf8(const char* text, std::size_t size);
