// Component instantiation: the platform makes the components it knows by
// name and hands back one of their interfaces (XEBBaseUnknown.h).
//
// Known components:
//   "XEBFmuFileAccessAdminSettingCtrl"  the file-access administration
//       settings, with IID_XEBIFmuFileAccessAdminSettingAtt
//       (XEBIFmuFileAccessAdminSettingAtt.h)
#pragma once

#include "platform/XEBBaseUnknown.h"
#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"

// Makes the component name and sets *object to its interface iid, with the
// one reference the caller then holds (give it up with Release). *object is
// set to null first. E_INVALIDARG for a null pointer; XEB_E_CLASSNOTREG for
// an unknown name; E_OUTOFMEMORY when it cannot be made; E_NOINTERFACE when
// it has no such interface (the component is then destroyed again).
XEBPLATFORM_API HRESULT XEBInstantiateComponent(const char* name, const XEBIID& iid, void** object);
