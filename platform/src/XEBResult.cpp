/*
 * Finds the first table entry for a result code, or null.
 */
#include "platform/XEBResult.h"

const XEBResultName* XEBFindResultName(HRESULT code) {
  for (const XEBResultName& known : xeb::kResultNames) {
    if (known.code == code) return &known;
  }
  return nullptr;
}
