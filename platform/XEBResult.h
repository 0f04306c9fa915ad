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
// Adding a failure of the operating system: one line in XEB_SYSTEM_RESULTS.
// Adding a general code: its macro under the Windows name (the system's
// own header may define it first), and its row in xeb::kResultNames. The
// header compiles as C++11, for callers that build with it.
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
//
// One line each, X(NAME, Windows error number, words): the list makes the
// code XEB_E_NAME with the value 0x8007 and the number, and its row in
// xeb::kResultNames, which shows it as ERROR_NAME with the words.
#define XEB_SYSTEM_RESULTS(X)                                                                  \
  X(FILE_NOT_FOUND, 2, "no such file or folder")                                               \
  X(PATH_NOT_FOUND, 3, "a folder on the path does not exist")                                  \
  X(TOO_MANY_OPEN_FILES, 4, "too many files are open")                                         \
  X(ACCESS_DENIED, 5, "access is denied")                                                      \
  X(INVALID_HANDLE, 6, "the handle is not valid")                                              \
  X(INVALID_DATA, 13, "the data is damaged or not of its format") /* a bus message's buffer */ \
  X(NOT_SAME_DEVICE, 17, "the paths lie on different devices")                                 \
  X(WRITE_PROTECT, 19, "the device is write-protected")                                        \
  X(READ_FAULT, 30, "the device could not be read")                                            \
  X(HANDLE_EOF, 38, "the end was reached") /* every value of a bus message's buffer read */    \
  X(BUFFER_OVERFLOW, 111, "the file's status does not fit the short status record")            \
  X(DISK_FULL, 112, "no space is left on the device")                                          \
  X(INSUFFICIENT_BUFFER, 122, "a name does not fit the buffer")                                \
  X(INVALID_NAME, 123, "the name is not valid")                                                \
  X(DIR_NOT_EMPTY, 145, "the folder is not empty")                                             \
  X(BUSY, 170, "the resource is in use")                                                       \
  X(ALREADY_EXISTS, 183, "it exists already")                                                  \
  X(FILENAME_EXCED_RANGE, 206, "the name is too long")                                         \
  X(BAD_FILE_TYPE, 222, "it is not a regular file") /* a FIFO, a device, a folder, a link */   \
  X(FILE_TOO_LARGE, 223, "the file is larger than its reader's limit")                         \
  X(DIRECTORY, 267, "it is not a folder")                                                      \
  X(IO_DEVICE, 1117, "the device reported an input or output error")                           \
  X(DISK_QUOTA_EXCEEDED, 1295, "the disk quota is used up")                                    \
  X(DATATYPE_MISMATCH, 1629, "the value is of another kind")                                   \
  X(CANT_RESOLVE_FILENAME, 1921, "symbolic links lead round in a circle")

// The codes of XEB_SYSTEM_RESULTS, XEB_E_FILE_NOT_FOUND and the others.
#define XEB_SYSTEM_RESULT_CODE(name, number, words) \
  constexpr HRESULT XEB_E_##name = static_cast<HRESULT>(0x80070000UL | (number));
XEB_SYSTEM_RESULTS(XEB_SYSTEM_RESULT_CODE)
#undef XEB_SYSTEM_RESULT_CODE

// ---------------------------------------------------------------------------
// Names and words

// A result code with the name a message shows for it and what it means.
struct XEBResultName {
  HRESULT code;       // the value
  const char* name;   // "E_FAIL", "ERROR_FILE_NOT_FOUND", ...
  const char* words;  // "the operation failed", ...
};

// The row of one code of XEB_SYSTEM_RESULTS.
#define XEB_SYSTEM_RESULT_ROW(name, number, words) {XEB_E_##name, "ERROR_" #name, words},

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
    XEB_SYSTEM_RESULTS(XEB_SYSTEM_RESULT_ROW)
#undef XEB_SYSTEM_RESULT_ROW
};

}  // namespace xeb

// The row of xeb::kResultNames for code, or null for a code it does not name.
XEBPLATFORM_API const XEBResultName* XEBFindResultName(HRESULT code);

// Status of the platform's plain queries: 0 when the thing asked about is
// there, -1 when it is not.
typedef int XEBLibStatus;
