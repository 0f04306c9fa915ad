// Result codes spoken by the platform, by the services built on it and by
// the halvexfs tool: every one of them is named here once, with its value,
// the name a message shows and what it means in words.
//
// A result code is a signed 32-bit integer: negative means failure, zero and
// positive values are successes. Callers test the sign unless a service says
// otherwise. The values match the Windows codes of the same names, so the
// definitions agree with <winerror.h> when both are seen. A failure of the
// operating system is 0x8007xxxx, xxxx being the Windows error number
// (HRESULT_FROM_WIN32); on POSIX one table turns errno values into these.
//
// Adding a code: a #define in its group below, and its row in
// xeb::kResultNames. The header compiles as C++11, for callers that build
// with it.
#pragma once

#include <cstdint>

#include "platform/XEBPlatformExport.h"

// A result code: negative on failure. On Windows the system's own type, so
// that <windows.h> and this header agree.
#if defined(_WIN32)
typedef long HRESULT;
#include <winerror.h>
#else
typedef std::int32_t HRESULT;
#endif

// Whether hr is a success: zero or positive.
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#endif
// Whether hr is a failure: negative.
#ifndef FAILED
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

// ---------------------------------------------------------------------------
// General codes, under their Windows names.

// Success.
#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
// Success with a negative answer; what it means is each service's own.
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1L)
#endif
// The operation is not offered.
#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001L)
#endif
// A component does not offer the interface asked for.
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif
// A pointer that must not be null was null.
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003L)
#endif
// The operation failed; the service says when.
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif
// Memory could not be obtained.
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#endif
// An argument was refused.
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif
// REGDB_E_CLASSNOTREG: no component of that name is known.
#define XEB_E_CLASSNOTREG ((HRESULT)0x80040154L)
// A call made in the wrong state (a write to a streamer that is not writing).
#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif

// ---------------------------------------------------------------------------
// Operating-system failures: 0x8007 and the Windows error number.

#define XEB_E_FILE_NOT_FOUND ((HRESULT)0x80070002L)       // 2
#define XEB_E_PATH_NOT_FOUND ((HRESULT)0x80070003L)       // 3
#define XEB_E_TOO_MANY_OPEN_FILES ((HRESULT)0x80070004L)  // 4
#define XEB_E_ACCESS_DENIED ((HRESULT)0x80070005L)        // 5
#define XEB_E_INVALID_HANDLE ((HRESULT)0x80070006L)       // 6
// Data that is damaged or not of its format (a bus message's buffer).
#define XEB_E_INVALID_DATA ((HRESULT)0x8007000DL)  // 13
#define XEB_E_NOT_SAME_DEVICE ((HRESULT)0x80070011L)      // 17
#define XEB_E_WRITE_PROTECT ((HRESULT)0x80070013L)        // 19
#define XEB_E_READ_FAULT ((HRESULT)0x8007001EL)           // 30
// Every value of a bus message's buffer has been read.
#define XEB_E_HANDLE_EOF ((HRESULT)0x80070026L)  // 38
// The platform's short file status could not describe an existing file (its
// size does not fit the record).
#define XEB_E_BUFFER_OVERFLOW ((HRESULT)0x8007006FL)  // 111
#define XEB_E_DISK_FULL ((HRESULT)0x80070070L)        // 112
// A name that does not fit the caller's buffer.
#define XEB_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007AL)   // 122
#define XEB_E_INVALID_NAME ((HRESULT)0x8007007BL)          // 123
#define XEB_E_DIR_NOT_EMPTY ((HRESULT)0x80070091L)         // 145
#define XEB_E_BUSY ((HRESULT)0x800700AAL)                  // 170
#define XEB_E_ALREADY_EXISTS ((HRESULT)0x800700B7L)        // 183
#define XEB_E_FILENAME_EXCED_RANGE ((HRESULT)0x800700CEL)  // 206
// ERROR_BAD_FILE_TYPE: something other than a regular file (a FIFO, a
// device, a folder, a link that is refused) where a file is read or replaced.
#define XEB_E_NOT_REGULAR_FILE ((HRESULT)0x800700DEL)  // 222
// ERROR_FILE_TOO_LARGE: a file larger than its reader's limit.
#define XEB_E_FILE_TOO_LARGE ((HRESULT)0x800700DFL)  // 223
// Something that is not a folder where a folder is expected.
#define XEB_E_DIRECTORY ((HRESULT)0x8007010BL)            // 267
#define XEB_E_IO_DEVICE ((HRESULT)0x8007045DL)            // 1117
#define XEB_E_DISK_QUOTA_EXCEEDED ((HRESULT)0x8007050FL)  // 1295
// The next value of a bus message's buffer is of another kind than asked.
#define XEB_E_DATATYPE_MISMATCH ((HRESULT)0x8007065DL)  // 1629
// A chain of symbolic links that never ends.
#define XEB_E_CANT_RESOLVE_FILENAME ((HRESULT)0x80070781L)  // 1921

// ---------------------------------------------------------------------------
// Names and words

// A result code with the name a message shows for it and what it means.
struct XEBResultName {
  HRESULT code;       // the value
  const char* name;   // "E_FAIL", "ERROR_FILE_NOT_FOUND", ...
  const char* words;  // "the operation failed", ...
};

namespace xeb {

// Every code above, once.
constexpr XEBResultName kResultNames[] = {
    {S_OK, "S_OK", "success"},
    {S_FALSE, "S_FALSE", "success with a negative answer"},
    {E_NOTIMPL, "E_NOTIMPL", "the operation is not offered"},
    {E_NOINTERFACE, "E_NOINTERFACE", "the component has no such interface"},
    {E_POINTER, "E_POINTER", "a required pointer is null"},
    {E_FAIL, "E_FAIL", "the operation failed"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "memory could not be obtained"},
    {E_INVALIDARG, "E_INVALIDARG", "an input was refused"},
    {XEB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG", "no component of that name is known"},
    {E_UNEXPECTED, "E_UNEXPECTED", "the call does not fit the state it was made in"},
    {XEB_E_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND", "no such file or folder"},
    {XEB_E_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND", "a folder on the path does not exist"},
    {XEB_E_TOO_MANY_OPEN_FILES, "ERROR_TOO_MANY_OPEN_FILES", "too many files are open"},
    {XEB_E_ACCESS_DENIED, "ERROR_ACCESS_DENIED", "access is denied"},
    {XEB_E_INVALID_HANDLE, "ERROR_INVALID_HANDLE", "the handle is not valid"},
    {XEB_E_INVALID_DATA, "ERROR_INVALID_DATA", "the data is damaged or not of its format"},
    {XEB_E_NOT_SAME_DEVICE, "ERROR_NOT_SAME_DEVICE", "the paths lie on different devices"},
    {XEB_E_WRITE_PROTECT, "ERROR_WRITE_PROTECT", "the device is write-protected"},
    {XEB_E_READ_FAULT, "ERROR_READ_FAULT", "the device could not be read"},
    {XEB_E_HANDLE_EOF, "ERROR_HANDLE_EOF", "the end was reached"},
    {XEB_E_BUFFER_OVERFLOW, "ERROR_BUFFER_OVERFLOW",
     "the file's status does not fit the short status record"},
    {XEB_E_DISK_FULL, "ERROR_DISK_FULL", "no space is left on the device"},
    {XEB_E_INSUFFICIENT_BUFFER, "ERROR_INSUFFICIENT_BUFFER", "a name does not fit the buffer"},
    {XEB_E_INVALID_NAME, "ERROR_INVALID_NAME", "the name is not valid"},
    {XEB_E_DIR_NOT_EMPTY, "ERROR_DIR_NOT_EMPTY", "the folder is not empty"},
    {XEB_E_BUSY, "ERROR_BUSY", "the resource is in use"},
    {XEB_E_ALREADY_EXISTS, "ERROR_ALREADY_EXISTS", "it exists already"},
    {XEB_E_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE", "the name is too long"},
    {XEB_E_NOT_REGULAR_FILE, "ERROR_BAD_FILE_TYPE", "it is not a regular file"},
    {XEB_E_FILE_TOO_LARGE, "ERROR_FILE_TOO_LARGE", "the file is larger than its limit"},
    {XEB_E_DIRECTORY, "ERROR_DIRECTORY", "it is not a folder"},
    {XEB_E_IO_DEVICE, "ERROR_IO_DEVICE", "the device reported an input or output error"},
    {XEB_E_DISK_QUOTA_EXCEEDED, "ERROR_DISK_QUOTA_EXCEEDED", "the disk quota is used up"},
    {XEB_E_DATATYPE_MISMATCH, "ERROR_DATATYPE_MISMATCH", "the value is of another kind"},
    {XEB_E_CANT_RESOLVE_FILENAME, "ERROR_CANT_RESOLVE_FILENAME",
     "symbolic links lead round in a circle"},
};

}  // namespace xeb

// The row of xeb::kResultNames for code, or null for a code it does not name.
XEBPLATFORM_API const XEBResultName* XEBFindResultName(HRESULT code);

// Status of the platform's plain queries: 0 when the thing asked about is
// there, -1 when it is not.
typedef int XEBLibStatus;
