// Whole-file reading and locked replacement, per operating system
// (linux/FileEdit.cpp, windows/FileEdit.cpp), for the platform's small text
// files.
#pragma once

#include <functional>
#include <string>

#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

namespace xeb {

// Reads the whole file at path into bytes. S_OK; XEB_E_FILE_NOT_FOUND when there is
// no file; another system error's code. bytes is left as it was on failure.
HRESULT ReadWholeFile(const XEBUnicodeString& path, std::string& bytes);

// Holds an exclusive lock on path + ".lock" (made when missing, kept
// afterwards) while it reads the file at path (empty when there is none) and
// hands its bytes to edit. When edit returns S_OK, what it left in the bytes
// is written to path + ".new", flushed to the disk and renamed over path, so
// that a reader sees either the old file or the new one, whole. Returns
// edit's result, or the first system error's code.
HRESULT EditFileLocked(const XEBUnicodeString& path,
                       const std::function<HRESULT(std::string& bytes)>& edit);

}  // namespace xeb
