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
