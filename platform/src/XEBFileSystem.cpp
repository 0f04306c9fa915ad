// The platform's file-system functions: argument checks here, the work in the
// current xeb::FileSystem.
#include "platform/XEBFileSystem.h"

#include "platform/XEBPlatformSeam.h"

HRESULT XEBSplitPath(const XEBUnicodeString* path, XEBUnicodeString* folder,
                     XEBUnicodeString* file) {
  if (path == nullptr || folder == nullptr || file == nullptr) return E_INVALIDARG;
  return xeb::CurrentFileSystem().SplitPath(*path, *folder, *file);
}

HRESULT XEBMakePath(XEBUnicodeString* folder, const XEBUnicodeString* name) {
  if (folder == nullptr || name == nullptr) return E_INVALIDARG;
  return xeb::CurrentFileSystem().MakePath(folder, name);
}

HRESULT XEBMakePath(const XEBUnicodeString* folder, const XEBUnicodeString* name,
                    XEBUnicodeString** joined) {
  if (folder == nullptr || name == nullptr || joined == nullptr) return E_INVALIDARG;
  auto* result = new XEBUnicodeString(*folder);
  const HRESULT hr = xeb::CurrentFileSystem().MakePath(result, name);
  if (FAILED(hr)) {
    delete result;
    return hr;
  }
  *joined = result;
  return hr;
}
