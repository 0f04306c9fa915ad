// Result codes spoken by the platform and by the services built on it.
//
// A result code is a signed 32-bit integer: negative means failure, zero and
// positive values are successes. Callers test the sign unless a service says
// otherwise. The values match the Windows codes of the same names, so the
// definitions agree with <winerror.h> when both are seen.
#pragma once

#include <cstdint>

#if defined(_WIN32)
// The Windows definitions, so that <windows.h> and this header agree.
typedef long HRESULT;
#include <winerror.h>
#else
typedef std::int32_t HRESULT;
#endif

#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1L)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#endif

#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif

// ERROR_BUFFER_OVERFLOW as a result code: the platform's short file status
// could not describe an existing file (its size does not fit the record).
#define XEB_E_BUFFER_OVERFLOW ((HRESULT)0x8007006FL)

// Reading a bus message's buffer (XEBBBMessage.h): ERROR_INVALID_DATA, the
// buffer is not one of the format or ends inside a value; ERROR_HANDLE_EOF,
// every value has been read; ERROR_DATATYPE_MISMATCH, the next value is of
// another kind than the one asked for.
#define XEB_E_INVALID_DATA ((HRESULT)0x8007000DL)
#define XEB_E_HANDLE_EOF ((HRESULT)0x80070026L)
#define XEB_E_DATATYPE_MISMATCH ((HRESULT)0x8007065DL)

#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

// Status of the platform's plain queries: 0 when the thing asked about is
// there, -1 when it is not.
typedef int XEBLibStatus;
