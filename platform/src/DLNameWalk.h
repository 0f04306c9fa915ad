// What the platform's file status asks of a DLName walk (XEBDLName.h).
#pragma once

#include "platform/XEBUnicodeString.h"

namespace xeb {

// True, with folder set to the registry's string, when address is a scheme
// address of a DLName alone ("XEBDLN://NAME") whose folder the innermost
// walk of this thread keeps for the registry in use: its real path is that
// folder. False otherwise, folder untouched.
bool StatusFolderOfAddress(const XEBUnicodeString& address, const XEBUnicodeString*& folder);

}  // namespace xeb
