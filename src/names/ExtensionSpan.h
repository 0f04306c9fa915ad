// The extension locator shared by the name services and the directory listing.
#pragma once

#include <string_view>

#include "platform/XEBUnicodeString.h"

namespace hfs {

// Finds the extension of the file name at the end of name (the text behind its
// last '/' or '\'). start is the index of the extension's first character, -1
// when there is none; length is its length, 0 when there is none. A last part
// of digits and stars behind a further dot is a version suffix and is skipped:
//
//   report.txt    => 7, 3  (txt)
//   model.prt.3   => 6, 3  (prt)
//   model.3       => 6, 1  (3: no further dot, so the digits are the extension)
//   name..3       => 5, 0  (the empty text between the neighbouring dots)
//   a.dir\readme  => -1, 0 (a dot in a folder name never counts)
//
// Both outputs are written on every call. Reads each character at most twice
// and builds no string.
void FindExtensionSpan(const XEBUnicodeString& name, int& start, int& length);

// The same rule over the narrow (UTF-8) form of a name, start and length
// counted in bytes: the characters that the rule looks at (dots, separators,
// digits, stars) are ASCII, and no byte of another character is ASCII, so the
// bytes of the span are exactly the narrow form of the text's span. Lets a
// listing judge a name before it widens it.
void FindExtensionSpan(std::string_view narrow, int& start, int& length);

namespace detail {
// The same answer, one character at a time. FindExtensionSpan reads eight
// characters at a time where the processor allows; this form is what it
// falls back to elsewhere, and what tests hold it against.
void FindExtensionSpanPortable(const XEBUnicodeString& name, int& start, int& length);
}  // namespace detail

}  // namespace hfs
