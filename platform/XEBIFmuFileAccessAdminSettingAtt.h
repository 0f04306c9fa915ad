// The file-access administration settings, as the component
// "XEBFmuFileAccessAdminSettingCtrl" offers them (XEBComponents.h).
#pragma once

#include <cstdint>

#include "platform/XEBBaseUnknown.h"
#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"

// The identifier of the settings interface below.
XEBPLATFORM_API extern const XEBIID IID_XEBIFmuFileAccessAdminSettingAtt;

// The name the file holding the DLName activation setting has in the
// settings folder (XEBSettings.h): one decimal integer, white space around it
// ignored.
constexpr const char kXEBDLNameActivationFile[] = "DLNameActivation";

// The settings interface of the component.
class XEBPLATFORM_API XEBIFmuFileAccessAdminSettingAtt : public XEBBaseUnknown {
 public:
  // Writes the DLName activation setting into *value: 1 means that DLNames
  // are not active, any other value that they are. A settings folder without
  // the file gives 0 (active). S_OK; E_INVALIDARG for null; when the file is
  // there but cannot be read or holds no integer, its failure (E_FAIL for
  // bad text) and *value is not written.
  virtual HRESULT GetDLNameActivationSetting(std::int32_t* value) = 0;
};
