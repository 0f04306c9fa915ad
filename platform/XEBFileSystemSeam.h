// The file-system family of the seam (XEBSeam.h).
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/XEBFileSystem.h"
#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBSeam.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

// File system: paths, status, folders, enumeration. Each method has the
// contract of the XEB function of the same name (XEBFileSystem.h); what the
// function takes by pointer and checks for null comes here by reference.
class XEBPLATFORM_API FileSystem {
 public:
  virtual ~FileSystem();

  // As XEBSplitPath.
  virtual HRESULT SplitPath(const XEBUnicodeString& path, XEBUnicodeString& folder,
                            XEBUnicodeString& file) = 0;
  // As XEBMakePath, joining in place.
  virtual HRESULT MakePath(XEBUnicodeString& folder, const XEBUnicodeString& name) = 0;

  // As XEBFileStat.
  virtual HRESULT FileStat(const XEBUnicodeString& path, struct stat& record, int flags) = 0;
  // As XEBFileStat64.
  virtual HRESULT FileStat64(const XEBUnicodeString& path, XEBStat64& record, int flags) = 0;
  // As XEBGetFileInfo.
  virtual XEBLibStatus GetFileInfo(const XEBUnicodeString& path, struct stat& record) = 0;
  // As _XEBFileAccess.
  virtual HRESULT FileAccess(const XEBUnicodeString& path, int mode, int flags) = 0;
  // As XEBMayCreateIn.
  virtual HRESULT MayCreateIn(const XEBUnicodeString& path) = 0;
  // As _XEBCreateDirectory.
  virtual HRESULT MakeDirectory(const XEBUnicodeString& path, int is_private) = 0;
  // As XEBRemoveDirectoryR.
  virtual HRESULT RemoveDirectoryR(const XEBUnicodeString& path) = 0;
  // As XEBRemoveDirectoryBeneath.
  virtual HRESULT RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                         const XEBUnicodeString& relative) = 0;
  // The contract of XEBCreateDirectoryBeneath.
  virtual HRESULT MakeDirectoryBeneath(const XEBUnicodeString& base,
                                       const XEBUnicodeString& relative, int is_private) = 0;
  // As XEBRemoveFileBeneath.
  virtual HRESULT RemoveFileBeneath(const XEBUnicodeString& base, const XEBUnicodeString& name) = 0;
  // As XEBIsRootOrHomeFolder.
  virtual bool IsRootOrHomeFolder(const XEBUnicodeString& folder) = 0;
  // Sets temp to the temporary directory, or leaves it null (a success that
  // hands back no string is allowed, and callers must cope with it).
  virtual HRESULT GetTempDirectory(XEBUnicodeString*& temp) = 0;
  // As XEBOpenDirectory of narrow text.
  virtual HRESULT OpenDirectory(const char* path, XEBDirectory& dir) = 0;
  // As XEBReadDirectory.
  virtual HRESULT ReadDirectory(XEBDirectory& dir, char* buffer, std::size_t size, int& end) = 0;
  // ReadDirectory that also sets length to the name's byte count (its NUL
  // left out; 0 when no name is written). This form asks ReadDirectory and
  // measures the name, so a double that replaces ReadDirectory alone is read
  // through it unchanged; an enumeration that knows the length says it.
  virtual HRESULT ReadDirectoryEntry(XEBDirectory& dir, char* buffer, std::size_t size, int& end,
                                     std::size_t& length) {
    length = 0;
    const HRESULT read = ReadDirectory(dir, buffer, size, end);
    if (SUCCEEDED(read) && end == 0) length = std::strlen(buffer);
    return read;
  }
  // As XEBReadDirectory with name: ReadDirectoryEntry into buffer, for the
  // same reason; an enumeration that holds its names points name at its own
  // copy.
  virtual HRESULT ReadDirectoryName(XEBDirectory& dir, char* buffer, std::size_t size, int& end,
                                    std::size_t& length, const char*& name) {
    name = buffer;
    return ReadDirectoryEntry(dir, buffer, size, end, length);
  }
  // As XEBCloseDirectory.
  virtual HRESULT CloseDirectory(XEBDirectory& dir) = 0;
  // As XEBWalkDirectoryTree.
  virtual HRESULT WalkDirectoryTree(const XEBUnicodeString& top, int flags,
                                    XEBTreeVisitor& visitor) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class FileSystemWrapper : public ServiceWrapper<FileSystem> {
 public:
  using ServiceWrapper::ServiceWrapper;

  HRESULT SplitPath(const XEBUnicodeString& path, XEBUnicodeString& folder,
                    XEBUnicodeString& file) override {
    return target().SplitPath(path, folder, file);
  }
  HRESULT MakePath(XEBUnicodeString& folder, const XEBUnicodeString& name) override {
    return target().MakePath(folder, name);
  }
  HRESULT FileStat(const XEBUnicodeString& path, struct stat& record, int flags) override {
    return target().FileStat(path, record, flags);
  }
  HRESULT FileStat64(const XEBUnicodeString& path, XEBStat64& record, int flags) override {
    return target().FileStat64(path, record, flags);
  }
  XEBLibStatus GetFileInfo(const XEBUnicodeString& path, struct stat& record) override {
    return target().GetFileInfo(path, record);
  }
  HRESULT FileAccess(const XEBUnicodeString& path, int mode, int flags) override {
    return target().FileAccess(path, mode, flags);
  }
  HRESULT MayCreateIn(const XEBUnicodeString& path) override { return target().MayCreateIn(path); }
  HRESULT MakeDirectory(const XEBUnicodeString& path, int is_private) override {
    return target().MakeDirectory(path, is_private);
  }
  HRESULT RemoveDirectoryR(const XEBUnicodeString& path) override {
    return target().RemoveDirectoryR(path);
  }
  HRESULT RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                 const XEBUnicodeString& relative) override {
    return target().RemoveDirectoryBeneath(base, relative);
  }
  HRESULT MakeDirectoryBeneath(const XEBUnicodeString& base, const XEBUnicodeString& relative,
                               int is_private) override {
    return target().MakeDirectoryBeneath(base, relative, is_private);
  }
  HRESULT RemoveFileBeneath(const XEBUnicodeString& base, const XEBUnicodeString& name) override {
    return target().RemoveFileBeneath(base, name);
  }
  bool IsRootOrHomeFolder(const XEBUnicodeString& folder) override {
    return target().IsRootOrHomeFolder(folder);
  }
  HRESULT GetTempDirectory(XEBUnicodeString*& temp) override {
    return target().GetTempDirectory(temp);
  }
  HRESULT OpenDirectory(const char* path, XEBDirectory& dir) override {
    return target().OpenDirectory(path, dir);
  }
  HRESULT ReadDirectory(XEBDirectory& dir, char* buffer, std::size_t size, int& end) override {
    return target().ReadDirectory(dir, buffer, size, end);
  }
  HRESULT CloseDirectory(XEBDirectory& dir) override { return target().CloseDirectory(dir); }
  HRESULT WalkDirectoryTree(const XEBUnicodeString& top, int flags,
                            XEBTreeVisitor& visitor) override {
    return target().WalkDirectoryTree(top, flags, visitor);
  }
};

}  // namespace xeb
