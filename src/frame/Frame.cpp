// The marker export, the frame's two path services and the assignment
// operators of the service classes.
#include "HalvexFileServices.h"
#include "platform/XEBFileSystem.h"

extern "C" int TORVANE_QUIB2_INTERNAL_HalvexFileServices() { return 1; }

HRESULT HalvexFileServices::SplitFolderAndFileName(XEBUnicodeString& path, XEBUnicodeString& folder,
                                                   XEBUnicodeString& file_name) {
  // The split's own result is not passed on: this service always succeeds.
  XEBSplitPath(&path, &folder, &file_name);
  return S_OK;
}

HRESULT HalvexFileServices::CreateFullPath(XEBUnicodeString& folder, XEBUnicodeString& file_name,
                                           XEBUnicodeString& full_path) {
  full_path = folder;
  return XEBMakePath(&full_path, &file_name);
}

// The classes hold nothing: assignment copies nothing and returns the object.
HalvexMorlaDLNameServices& HalvexMorlaDLNameServices::operator=(const HalvexMorlaDLNameServices&) {
  return *this;
}
HalvexMorlaDLNameServices& HalvexMorlaDLNameServices::operator=(HalvexMorlaDLNameServices&&) {
  return *this;
}
HalvexFileServices& HalvexFileServices::operator=(const HalvexFileServices&) { return *this; }
HalvexFileServices& HalvexFileServices::operator=(HalvexFileServices&&) { return *this; }
HalvexPreferenceFileServices& HalvexPreferenceFileServices::operator=(
    const HalvexPreferenceFileServices&) {
  return *this;
}
HalvexPreferenceFileServices& HalvexPreferenceFileServices::operator=(
    HalvexPreferenceFileServices&&) {
  return *this;
}
