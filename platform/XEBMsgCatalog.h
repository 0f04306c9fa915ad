// Message catalogues: texts by catalogue name and key, shipped and installed
// with the library.
#pragma once

#include "platform/XEBPlatformExport.h"
#include "platform/XEBString.h"
#include "platform/XEBUnicodeString.h"

class XEBPLATFORM_API XEBMsgCatalog {
 public:
  // The text of key in the catalogue named catalog, with /P1 .. /Pn replaced
  // by the count parameters; default_text when the catalogue or the key is
  // not found. language is reserved (null).
  static const XEBUnicodeString BuildMessage(const XEBString& catalog, const XEBString& key,
                                             XEBUnicodeString* parameters, int count,
                                             const XEBUnicodeString& default_text,
                                             XEBString* language = nullptr);
};
