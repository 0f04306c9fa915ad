// The real implementation of each family of the seam. Portable parts live in
// platform/src;
// each operating system's folder (linux/, windows/) holds the rest.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "PathRules.h"
#include "ThreadSafety.h"
#include "platform/XEBPlatformSeam.h"

namespace xeb {

class RealFileSystem final : public FileSystem {
 public:
  // Portable: RealFileSystem.cpp.
  HRESULT SplitPath(const XEBUnicodeString& path, XEBUnicodeString& folder,
                    XEBUnicodeString& file) override;
  HRESULT MakePath(XEBUnicodeString& folder, const XEBUnicodeString& name) override;

  // Per operating system.
  HRESULT FileStat(const XEBUnicodeString& path, struct stat& record, int flags) override;
  HRESULT FileStat64(const XEBUnicodeString& path, XEBStat64& record, int flags) override;
  XEBLibStatus GetFileInfo(const XEBUnicodeString& path, struct stat& record) override;
  HRESULT FileAccess(const XEBUnicodeString& path, int mode, int flags) override;
  HRESULT MayCreateIn(const XEBUnicodeString& path) override;
  HRESULT MakeDirectory(const XEBUnicodeString& path, int is_private) override;
  HRESULT RemoveDirectoryR(const XEBUnicodeString& path) override;
  HRESULT RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                 const XEBUnicodeString& relative) override;
  HRESULT MakeDirectoryBeneath(const XEBUnicodeString& base, const XEBUnicodeString& relative,
                               int is_private) override;
  HRESULT RemoveFileBeneath(const XEBUnicodeString& base, const XEBUnicodeString& name) override;
  bool IsRootOrHomeFolder(const XEBUnicodeString& folder) override;
  HRESULT GetTempDirectory(XEBUnicodeString*& temp) override;
  HRESULT OpenDirectory(const char* path, XEBDirectory& dir) override;
  HRESULT ReadDirectory(XEBDirectory& dir, char* buffer, std::size_t size, int& end) override;
  HRESULT ReadDirectoryEntry(XEBDirectory& dir, char* buffer, std::size_t size, int& end,
                             std::size_t& length) override;
  HRESULT ReadDirectoryName(XEBDirectory& dir, char* buffer, std::size_t size, int& end,
                            std::size_t& length, const char*& name) override;
  HRESULT CloseDirectory(XEBDirectory& dir) override;
  HRESULT WalkDirectoryTree(const XEBUnicodeString& top, int flags,
                            XEBTreeVisitor& visitor) override;
};

// Per operating system.
class RealEnvironment final : public Environment {
 public:
  const char* GetEnv(const char* name) override;
};

// Per operating system.
class RealClock final : public Clock {
 public:
  bool ToLocalTime(std::int64_t seconds, std::tm& local) override;
};

// Per operating system.
class RealIdentifiers final : public Identifiers {
 public:
  bool RandomBytes(std::uint8_t (&bytes)[16]) override;
};

// Portable (Catalog.cpp), reading the catalogue files found under
// CatalogDirectories().
class RealCatalog final : public Catalog {
 public:
  bool Lookup(const char* catalog, const char* key, std::string& text) override;
};

// Portable (Memory.cpp): plain new and delete.
class RealMemory final : public Memory {
 public:
  XEBUnicodeString* NewString(XEBUnicodeString value) override;
  void DeleteString(XEBUnicodeString* string) override;
  XEBUnicodeString** NewStringArray(unsigned int count) override;
  void DeleteStringArray(XEBUnicodeString** array) override;
};

// Storage from the process's heap (XEBBaseUnknown.cpp); instantiation over
// the table of known components (Components.cpp).
class RealComponents final : public Components {
 public:
  void* AllocateComponent(std::size_t size) override;
  void FreeComponent(void* storage) override;
  HRESULT InstantiateComponent(const char* name, const XEBIID& iid, void** object) override;
};

// Portable (XEBBBMessage.cpp): the process's heap.
class RealBus final : public Bus {
 public:
  void* AllocateStreamer(std::size_t size) override;
  void FreeStreamer(void* storage) override;
  char* AllocateBuffer(std::size_t size) override;
  void ReleaseBuffer(char* buffer) override;
  HRESULT Extend(BusBuffer& buffer, std::size_t count, char*& room) override;
};

// Per operating system (FileEdit.cpp).
class RealFileEdit final : public FileEdit {
 public:
  HRESULT FlushFile(NativeFile file, const XEBUnicodeString& path) override;
  HRESULT ReplaceFile(const XEBUnicodeString& fresh, const XEBUnicodeString& target) override;
};

// Portable (PreferenceStore.cpp): every repository in one SQLite store in the
// settings folder, one object per name for the life of the process.
class SqliteRepository;
class RealPreferenceStore final : public PreferenceStore {
 public:
  RealPreferenceStore();
  ~RealPreferenceStore() override;
  XEBSysPreferenceRepository* GetRepository(const char* name, std::string& why) override;
  HRESULT StorePath(XEBUnicodeString& path) override;
  HRESULT CheckStore(std::string& finding) override;

 private:
  Mutex mutex_;
  std::map<std::string, std::unique_ptr<SqliteRepository>, std::less<>> repositories_
      XEB_GUARDED_BY(mutex_);
};

// Per operating system: the folder of the platform library itself (of the
// program, when the platform is linked into one), as narrow text, so installed
// data is found relative to it; empty when unknown.
std::string LibraryDirectory();

}  // namespace xeb
