// Strings and arrays of strings that the platform hands over to its callers.
//
// A string handed back through an XEBUnicodeString** and an array handed back
// through an XEBUnicodeString*** are made here and given up here: the caller
// releases a string with XEBDeleteString and an array with
// XEBDeleteStringArray (which releases the array only, never the strings it
// points to). By default these are plain new and delete, so a string that the
// platform made with new may be released either way. Both go through the
// current xeb::Memory (XEBMemorySeam.h), so tests can count what is handed
// over and what is given back.
#pragma once

#include "platform/XEBPlatformExport.h"
#include "platform/XEBUnicodeString.h"

// A new string holding value (moved in when the caller gives it up).
XEBPLATFORM_API XEBUnicodeString* XEBNewString(XEBUnicodeString value);
// Releases a string made by XEBNewString (or by new); null is ignored.
XEBPLATFORM_API void XEBDeleteString(XEBUnicodeString* string);
// A new array of count string pointers, all null; null when count is 0.
XEBPLATFORM_API XEBUnicodeString** XEBNewStringArray(unsigned int count);
// Releases an array made by XEBNewStringArray, not its strings; null is
// ignored.
XEBPLATFORM_API void XEBDeleteStringArray(XEBUnicodeString** array);

// While an XEBStringReuse lives, a string released with XEBDeleteString on
// its thread is kept, heap block and all, and the next XEBNewString there
// hands it out again, so a loop that is handed a string and releases it at
// every step allocates nothing once the first steps have. What it keeps is
// freed when it ends; strings handed out stay the caller's as always (they
// may be released before or after it ends). The innermost of nested ones
// keeps. Only the platform's own memory keeps strings: an xeb::Memory that
// does not forward to it sees every call as before.
class XEBPLATFORM_API XEBStringReuse {
 public:
  XEBStringReuse();
  ~XEBStringReuse();
  XEBStringReuse(const XEBStringReuse&) = delete;
  XEBStringReuse& operator=(const XEBStringReuse&) = delete;

  // For the platform: takes string to keep; false when there is no room.
  bool Keep(XEBUnicodeString* string);
  // For the platform: a kept string, or null.
  XEBUnicodeString* Take();

 private:
  static constexpr int kKept = 8;
  XEBUnicodeString* kept_[kKept];
  int count_ = 0;
  XEBStringReuse* outer_;
};
