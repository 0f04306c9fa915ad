// The file-edit family of the seam (XEBSeam.h): the two last steps of the
// platform's locked replacement of a small file (the DLName definitions),
// whose order keeps the file whole across a crash. The new file is flushed
// to the disk first and only then renamed over the old one; a rename that
// reached the disk before the data would leave an empty or partial file in
// the old one's place.
//
// A test fakes a step to watch the order, to see what the new file holds at
// each step, or to make one of them fail.
#pragma once

#include <cstdint>

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBSeam.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

// An open file of the operating system: a descriptor on POSIX, a HANDLE on
// Windows.
using NativeFile = std::intptr_t;

// The steps that make a written new file the file it replaces.
class XEBPLATFORM_API FileEdit {
 public:
  virtual ~FileEdit();
  // Flushes what was written to file, the new file at path, to the disk
  // (fsync, FlushFileBuffers). S_OK or the system error's code.
  virtual HRESULT FlushFile(NativeFile file, const XEBUnicodeString& path) = 0;
  // Puts the new file fresh in the place of target, atomically (rename,
  // MoveFileExW). S_OK or the system error's code; both files are as they
  // were on failure.
  virtual HRESULT ReplaceFile(const XEBUnicodeString& fresh, const XEBUnicodeString& target) = 0;
};

// Forwards every call to target(); a fake overrides what it changes.
class FileEditWrapper : public ServiceWrapper<FileEdit> {
 public:
  // Forwards to target.
  using ServiceWrapper::ServiceWrapper;
  HRESULT FlushFile(NativeFile file, const XEBUnicodeString& path) override {
    return target().FlushFile(file, path);
  }
  HRESULT ReplaceFile(const XEBUnicodeString& fresh, const XEBUnicodeString& target_path) override {
    return target().ReplaceFile(fresh, target_path);
  }
};

}  // namespace xeb
