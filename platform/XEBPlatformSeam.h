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

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/XEBFileSystem.h"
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

  virtual HRESULT FileStat(const XEBUnicodeString& path, struct stat& record, int flags) = 0;
  virtual HRESULT FileStat64(const XEBUnicodeString& path, XEBStat64& record, int flags) = 0;
  virtual XEBLibStatus GetFileInfo(const XEBUnicodeString& path, struct stat& record) = 0;
  virtual HRESULT FileAccess(const XEBUnicodeString& path, int mode, int flags) = 0;
  virtual HRESULT MayCreateIn(const XEBUnicodeString& path) = 0;
  virtual HRESULT MakeDirectory(const XEBUnicodeString& path, int is_private) = 0;
  virtual HRESULT RemoveDirectoryR(const XEBUnicodeString& path) = 0;
  virtual HRESULT RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                         const XEBUnicodeString& relative) = 0;
  // Sets temp to the temporary directory, or leaves it null (a success that
  // hands back no string is allowed, and callers must cope with it).
  virtual HRESULT GetTempDirectory(XEBUnicodeString*& temp) = 0;
  virtual HRESULT OpenDirectory(const char* path, XEBDirectory& dir) = 0;
  virtual HRESULT ReadDirectory(XEBDirectory& dir, char* buffer, std::size_t size, int& end) = 0;
  virtual HRESULT CloseDirectory(XEBDirectory& dir) = 0;
  virtual const char* GetEnv(const char* name) = 0;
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
  HRESULT FileStat(const XEBUnicodeString& path, struct stat& record, int flags) override {
    return target_.FileStat(path, record, flags);
  }
  HRESULT FileStat64(const XEBUnicodeString& path, XEBStat64& record, int flags) override {
    return target_.FileStat64(path, record, flags);
  }
  XEBLibStatus GetFileInfo(const XEBUnicodeString& path, struct stat& record) override {
    return target_.GetFileInfo(path, record);
  }
  HRESULT FileAccess(const XEBUnicodeString& path, int mode, int flags) override {
    return target_.FileAccess(path, mode, flags);
  }
  HRESULT MayCreateIn(const XEBUnicodeString& path) override { return target_.MayCreateIn(path); }
  HRESULT MakeDirectory(const XEBUnicodeString& path, int is_private) override {
    return target_.MakeDirectory(path, is_private);
  }
  HRESULT RemoveDirectoryR(const XEBUnicodeString& path) override {
    return target_.RemoveDirectoryR(path);
  }
  HRESULT RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                 const XEBUnicodeString& relative) override {
    return target_.RemoveDirectoryBeneath(base, relative);
  }
  HRESULT GetTempDirectory(XEBUnicodeString*& temp) override {
    return target_.GetTempDirectory(temp);
  }
  HRESULT OpenDirectory(const char* path, XEBDirectory& dir) override {
    return target_.OpenDirectory(path, dir);
  }
  HRESULT ReadDirectory(XEBDirectory& dir, char* buffer, std::size_t size, int& end) override {
    return target_.ReadDirectory(dir, buffer, size, end);
  }
  HRESULT CloseDirectory(XEBDirectory& dir) override { return target_.CloseDirectory(dir); }
  const char* GetEnv(const char* name) override { return target_.GetEnv(name); }

 protected:
  FileSystem& target() { return target_; }

 private:
  FileSystem& target_;
};

// Clock: turning a time into the calendar of the local time zone.
class XEBPLATFORM_API Clock {
 public:
  virtual ~Clock();
  // Fills local with the local calendar time of seconds since 1970-01-01
  // 00:00:00 UTC; false when the time cannot be represented.
  virtual bool ToLocalTime(std::int64_t seconds, std::tm& local) = 0;
};
XEBPLATFORM_API Clock& DefaultClock();
XEBPLATFORM_API Clock& CurrentClock();
XEBPLATFORM_API Clock* Install(Clock* clock);

class XEBPLATFORM_API ClockWrapper : public Clock {
 public:
  explicit ClockWrapper(Clock& target) : target_(target) {}
  bool ToLocalTime(std::int64_t seconds, std::tm& local) override {
    return target_.ToLocalTime(seconds, local);
  }

 private:
  Clock& target_;
};

// Catalog: the texts of the message catalogues.
class XEBPLATFORM_API Catalog {
 public:
  virtual ~Catalog();
  // Sets text (UTF-8) to the message key of the catalogue named catalog;
  // false when the catalogue or the key is not found.
  virtual bool Lookup(const char* catalog, const char* key, std::string& text) = 0;
};
XEBPLATFORM_API Catalog& DefaultCatalog();
XEBPLATFORM_API Catalog& CurrentCatalog();
XEBPLATFORM_API Catalog* Install(Catalog* catalog);

class XEBPLATFORM_API CatalogWrapper : public Catalog {
 public:
  explicit CatalogWrapper(Catalog& target) : target_(target) {}
  bool Lookup(const char* catalog, const char* key, std::string& text) override {
    return target_.Lookup(catalog, key, text);
  }

 private:
  Catalog& target_;
};

// Identifiers: random bytes for new identifiers, from the operating
// system's secure random source.
class XEBPLATFORM_API Identifiers {
 public:
  virtual ~Identifiers();
  // Fills bytes with 16 random bytes; false when the source fails.
  virtual bool RandomBytes(std::uint8_t (&bytes)[16]) = 0;
};
XEBPLATFORM_API Identifiers& DefaultIdentifiers();
XEBPLATFORM_API Identifiers& CurrentIdentifiers();
XEBPLATFORM_API Identifiers* Install(Identifiers* identifiers);

class XEBPLATFORM_API IdentifiersWrapper : public Identifiers {
 public:
  explicit IdentifiersWrapper(Identifiers& target) : target_(target) {}
  bool RandomBytes(std::uint8_t (&bytes)[16]) override { return target_.RandomBytes(bytes); }

 private:
  Identifiers& target_;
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
