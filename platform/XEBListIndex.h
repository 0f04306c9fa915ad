// The index check of the platform's lists.
#pragma once

#include "platform/XEBPlatformExport.h"

// Writes "<list>: index <index> is outside 1..Size(), size <size>" to the
// standard error stream and ends the program with abort(). Called by the
// lists' operator[] for an index outside 1..Size(), in every build: an
// element outside the list is never touched, whatever the caller does next.
[[noreturn]] XEBPLATFORM_API void XEBListIndexOutOfRange(const char* list, int index, int size);
