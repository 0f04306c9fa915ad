// Constants of the library, built when it is loaded and destroyed in the
// reverse order when it is unloaded. None is ever changed.
#pragma once

#include "platform/XEBString.h"
#include "platform/XEBUnicodeString.h"

namespace hfs {

extern const XEBUnicodeString DLNameScheme;          // "XEBDLN://"
extern const XEBUnicodeString ReportLocationDLName;  // "DLNameReportLocation"
extern const XEBString CopyAsNewCatalog;             // "XEBCopyAsNew"
extern const XEBUnicodeString UniqueNameSeparator;   // "_"
extern const XEBUnicodeChar DotChar;                 // '.'
extern const XEBUnicodeChar SlashChar;               // '/'
extern const XEBUnicodeChar BackslashChar;           // '\'
extern const XEBUnicodeChar StarChar;                // '*'

}  // namespace hfs
