// Component instantiation (XEBComponents.h) over the table of the components
// the platform knows, and the settings component.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FileEdit.h"
#include "RealServices.h"
#include "platform/XEBComponents.h"
#include "platform/XEBComponentsSeam.h"
#include "platform/XEBFileSystem.h"
#include "platform/XEBIFmuFileAccessAdminSettingAtt.h"
#include "platform/XEBSettings.h"

// Creates a component by its name and hands back the interface asked for. XEBInstantiateComponent
// checks the arguments and passes the call to the Components service in use; RealComponents
// searches a fixed table, makes the object and queries it for the interface. The one component in
// the table reads a number from a settings file on each call and keeps no state between calls.
const XEBIID IID_XEBIFmuFileAccessAdminSettingAtt = {
    0x7d3e5a19u, 0xc4b2, 0x4f60, {0x8e, 0x21, 0x5a, 0x9d, 0x03, 0xb7, 0x46, 0xe8}};

namespace xeb {
namespace {

// The file-access administration settings, read from the settings folder
// each time they are asked for, so a change made by another process counts.
class FmuFileAccessAdminSettingCtrl final : public XEBIFmuFileAccessAdminSettingAtt {
 public:
  HRESULT GetDLNameActivationSetting(std::int32_t* value) override {
    if (value == nullptr) return E_INVALIDARG;
    XEBUnicodeString file;
    if (FAILED(XEBGetSettingsDirectory(file, false))) {
      *value = 0;  // no settings at all: the default, active
      return S_OK;
    }
    const XEBUnicodeString name(kXEBDLNameActivationFile);
    XEBMakePath(&file, &name);
    std::string text, why;
    const HRESULT hr = ReadWholeFile(file, kSettingFileLimit, text, why);
    if (hr == XEB_E_FILE_NOT_FOUND) {
      *value = 0;
      return S_OK;
    }
    // Other read failures go to the caller with the value untouched, so an unreadable file is not
    // taken for the default 0.
    if (FAILED(hr)) return hr;
    const char* start = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long read = std::strtol(start, &end, 10);
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
    // "12\n" gives 12; an empty file or "12x" fails. With a 64-bit long, 3000000000 parses without
    // ERANGE and only the range test stops it.
    if (end == start || *end != '\0' || errno == ERANGE || read < INT32_MIN || read > INT32_MAX) {
      return E_FAIL;
    }
    *value = static_cast<std::int32_t>(read);
    return S_OK;
  }

  const XEBMetaObject* GetMetaObject() const override { return &kMeta; }
  static const XEBMetaObject kMeta;

 protected:
  // The cast comes before the conversion to void*, which loses the type. An interface added here
  // belongs in the overload by name too.
  void* FindInterface(const XEBIID& iid) override {
    if (iid == IID_XEBIFmuFileAccessAdminSettingAtt) {
      return static_cast<XEBIFmuFileAccessAdminSettingAtt*>(this);
    }
    return XEBBaseUnknown::FindInterface(iid);
  }
  void* FindInterface(const char* name) override {
    if (std::strcmp(name, "XEBIFmuFileAccessAdminSettingAtt") == 0) {
      return static_cast<XEBIFmuFileAccessAdminSettingAtt*>(this);
    }
    return XEBBaseUnknown::FindInterface(name);
  }
};

const XEBMetaObject FmuFileAccessAdminSettingCtrl::kMeta = {"XEBFmuFileAccessAdminSettingCtrl",
                                                            &XEBBaseUnknown::kMetaObject};

struct KnownComponent {
  const char* name;
  XEBBaseUnknown* (*make)();
};

// Every component the platform can make.
constexpr KnownComponent kKnownComponents[] = {
    {"XEBFmuFileAccessAdminSettingCtrl",
     []() -> XEBBaseUnknown* { return new FmuFileAccessAdminSettingCtrl; }},
};

}  // namespace

// The name must not be null, since strcmp reads it; XEBInstantiateComponent checks that first. An
// unknown name gives XEB_E_CLASSNOTREG.
HRESULT RealComponents::InstantiateComponent(const char* name, const XEBIID& iid, void** object) {
  for (const KnownComponent& known : kKnownComponents) {
    if (std::strcmp(known.name, name) != 0) continue;
    XEBBaseUnknown* made = known.make();
    if (made == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();  // the interface holds its own reference, or nothing is left
    return hr;
  }
  return XEB_E_CLASSNOTREG;
}

}  // namespace xeb

HRESULT XEBInstantiateComponent(const char* name, const XEBIID& iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  // Checked after the object is cleared, so a null name also leaves the caller a null pointer.
  if (name == nullptr) return E_INVALIDARG;
  return xeb::Current<xeb::Components>().InstantiateComponent(name, iid, object);
}
