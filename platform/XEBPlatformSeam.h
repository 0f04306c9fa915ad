// The seam between the platform and the operating system.
//
// Each family of platform services that reaches outside the process is an
// abstract interface with a real implementation that is current by default.
// Tests replace it for a scope:
//
//   struct FailingJoin : xeb::FileSystemWrapper {
//     using FileSystemWrapper::FileSystemWrapper;
//     HRESULT MakePath(XEBUnicodeString*, const XEBUnicodeString*) override { return E_FAIL; }
//   };
//   FailingJoin fake(xeb::DefaultFileSystem());
//   xeb::ScopedService<xeb::FileSystem> installed(fake);
//
// A wrapper forwards every call to the implementation it was given, so a fake
// overrides only the calls it changes. Installing is thread-safe; a test keeps
// its fake alive for as long as it is installed.
#pragma once

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

// File system: paths, status, folders, enumeration, environment. Each method
// has the contract of the XEB function of the same name (XEBFileSystem.h).
class XEBPLATFORM_API FileSystem {
 public:
  virtual ~FileSystem();

  virtual HRESULT SplitPath(const XEBUnicodeString& path, XEBUnicodeString& folder,
                            XEBUnicodeString& file) = 0;
  virtual HRESULT MakePath(XEBUnicodeString* folder, const XEBUnicodeString* name) = 0;
};

// The operating system's file system.
XEBPLATFORM_API FileSystem& DefaultFileSystem();
// The file system the platform functions use now.
XEBPLATFORM_API FileSystem& CurrentFileSystem();
// Makes fs current (null: the default) and returns the one it replaces.
XEBPLATFORM_API FileSystem* Install(FileSystem* fs);

class XEBPLATFORM_API FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  HRESULT SplitPath(const XEBUnicodeString& path, XEBUnicodeString& folder,
                    XEBUnicodeString& file) override {
    return target_.SplitPath(path, folder, file);
  }
  HRESULT MakePath(XEBUnicodeString* folder, const XEBUnicodeString* name) override {
    return target_.MakePath(folder, name);
  }

 protected:
  FileSystem& target() { return target_; }

 private:
  FileSystem& target_;
};

// Makes a service current for the guard's lifetime, then puts back the one
// it replaced. Works for every family that has an Install overload.
template <class Family>
class ScopedService {
 public:
  explicit ScopedService(Family& service) : previous_(Install(&service)) {}
  ~ScopedService() { Install(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  Family* previous_;
};

}  // namespace xeb
