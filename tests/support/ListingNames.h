// The entry names of the listing benchmark's folders, shared with the tests
// that hold the listing's byte-level filter to the text rule over every one.
#pragma once

#include <cstdio>
#include <string>

namespace hfs_test {

// Entries of the largest folder the benchmark lists.
inline constexpr long kLargestListing = 1000000;

// Entry i: even entries are versioned CAD names (bracket_0000042.prt.3, the
// extensions prt, asm and drw in turn, versions 1 to 9), odd ones documents
// (report_0000043.pdf: txt, pdf, docx, xlsx), so a filter of prt keeps a
// sixth of a folder.
inline std::string ListingEntryName(long i) {
  char name[64];
  if (i % 2 == 0) {
    static const char* const kCad[] = {"prt", "asm", "drw"};
    std::snprintf(name, sizeof name, "bracket_%07ld.%s.%ld", i, kCad[(i / 2) % 3], 1 + i % 9);
  } else {
    static const char* const kDocs[] = {"txt", "pdf", "docx", "xlsx"};
    std::snprintf(name, sizeof name, "report_%07ld.%s", i, kDocs[(i / 2) % 4]);
  }
  return name;
}

}  // namespace hfs_test
