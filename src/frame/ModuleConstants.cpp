#include "ModuleConstants.h"

namespace hfs {

// Objects with dynamic initialisation in one translation unit are built in the
// order of their definitions, each registering its destruction right after it
// is built, so unloading destroys them in the reverse order. Keep this order.
const XEBUnicodeString DLNameScheme("XEBDLN://");
const XEBUnicodeString ReportLocationDLName("DLNameReportLocation");
const XEBString CopyAsNewCatalog("XEBCopyAsNew");
const XEBUnicodeString UniqueNameSeparator("_");
const XEBUnicodeChar DotChar('.');
const XEBUnicodeChar SlashChar('/');
const XEBUnicodeChar BackslashChar('\\');
const XEBUnicodeChar StarChar('*');

}  // namespace hfs
