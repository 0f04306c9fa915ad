// File-system services of the platform.
//
// Every function here reaches the operating system through the current
// xeb::FileSystem (XEBPlatformSeam.h), so tests can make any of them fail.
//
// Conventions: results are result codes, negative on failure. A string handed
// back through an XEBUnicodeString** (which the caller presets to null) is new
// and the caller deletes it. On failure an out-parameter is left as it was
// unless the function says otherwise.
//
// Paths: the native separator is '/' on POSIX and '\' on Windows. Splitting
// takes both '/' and '\' as separators everywhere; joining writes the native
// one.
#pragma once

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

// Splits path at its last separator: the part in front goes to folder and the
// part behind it to file. A path without a separator is all file name; a
// root ("/", "C:\") keeps its separator so that joining gives the path back.
// Both outputs are overwritten. E_INVALIDARG when any pointer is null.
XEBPLATFORM_API HRESULT XEBSplitPath(const XEBUnicodeString* path, XEBUnicodeString* folder,
                                     XEBUnicodeString* file);

// Joins name onto folder in place with the native separator, adding none when
// folder is empty or already ends in a separator or name begins with one.
// E_INVALIDARG when either pointer is null.
XEBPLATFORM_API HRESULT XEBMakePath(XEBUnicodeString* folder, const XEBUnicodeString* name);

// The same join, handed back as a new string in *joined; folder is unchanged.
XEBPLATFORM_API HRESULT XEBMakePath(const XEBUnicodeString* folder, const XEBUnicodeString* name,
                                    XEBUnicodeString** joined);
