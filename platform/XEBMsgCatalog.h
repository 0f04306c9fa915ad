// Message catalogues: texts by catalogue name and key, shipped and installed
// with the library.
//
// Files. The catalogue named C is the file C.msg, UTF-8 text, one message a
// line: "Key = text". The key runs up to the first '=', the text from there
// to the end of the line, blanks around both dropped; a line whose first
// non-blank character is '#' is a comment; blank lines and lines without '='
// are skipped; a key defined twice keeps its first text; a byte-order mark at
// the start is allowed. In a text, /P1 .. /Pn stand for the parameters. A
// catalogue name is letters, digits, '_', '-' and '.', not starting with '.';
// any other name (a path, say) finds no catalogue. Catalogue names and keys
// match exactly, case included, on every platform: a file whose name differs
// from the catalogue's only in case is not that catalogue, even where the
// file system ignores case.
//
// Lookup order, first file that defines the key wins:
//   1. the folder named by the environment variable XEBMsgCatalogPath, when it
//      is set and not empty;
//   2. the folder msgcatalog beside the platform library itself, found from
//      the library's own file (not the program's), so a program that ships
//      the DLLs beside its .exe ships this folder with them (the Windows
//      install puts one in bin/);
//   3. the installed data folder, <prefix>/share/halvex/msgcatalog, found
//      relative to the folder the platform library was loaded from (lib/ on
//      POSIX, bin/ on Windows), so an installed tree can be moved as a whole;
//   4. <library folder>/../share/halvex/msgcatalog, where the build tree keeps
//      its copy (the same place as 3 unless the library folder is nested, as
//      Debian's lib/<multiarch> is).
// The shipped catalogues live in data/msgcatalog/ of the source tree.
#pragma once

#include "platform/XEBPlatformExport.h"
#include "platform/XEBString.h"
#include "platform/XEBUnicodeString.h"

// The lookup of message texts in the catalogues (see above).
class XEBPLATFORM_API XEBMsgCatalog {
 public:
  // The text of key in the catalogue named catalog, with /P1 .. /Pn replaced
  // by the count parameters; default_text, as it is, when the catalogue or
  // the key is not found. The number after /P is read with all its digits; a
  // number outside 1 .. count is left in the text, and so is every /P when
  // parameters is null. A parameter's own text is not searched again.
  // language is reserved (null).
  static const XEBUnicodeString BuildMessage(const XEBString& catalog, const XEBString& key,
                                             XEBUnicodeString* parameters, int count,
                                             const XEBUnicodeString& default_text,
                                             XEBString* language = nullptr);
};
