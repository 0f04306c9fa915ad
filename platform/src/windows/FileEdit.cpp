// Whole-file reading and locked replacement on Windows (FileEdit.h).
#include "FileEdit.h"

#include <windows.h>

#include <string>

#include "windows/WidePath.h"
#include "windows/WinSupport.h"

namespace xeb {
namespace {

// Closes a handle when it goes out of scope.
struct Handle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

HRESULT ReadAll(HANDLE file, std::string& bytes) {
  std::string read_so_far;
  char buffer[8192];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return win::LastError();
    if (got == 0) break;
    read_so_far.append(buffer, got);
  }
  bytes = std::move(read_so_far);
  return S_OK;
}

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND; }

// The wide path, or false when it is empty or holds a NUL.
bool WideText(const XEBUnicodeString& path, std::wstring& wide) {
  const win::WidePath converted(path);
  if (!converted.ok() || converted.view().empty()) return false;
  wide = converted.view();
  return true;
}

}  // namespace

HRESULT ReadWholeFile(const XEBUnicodeString& path, std::string& bytes) {
  std::wstring wide;
  if (!WideText(path, wide)) return E_INVALIDARG;
  Handle file;
  file.handle = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file.handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return Missing(error) ? XEB_E_FILE_NOT_FOUND : win::ResultFromWin32(error);
  }
  return ReadAll(file.handle, bytes);
}

HRESULT EditFileLocked(const XEBUnicodeString& path,
                       const std::function<HRESULT(std::string& bytes)>& edit) {
  std::wstring wide;
  if (!WideText(path, wide)) return E_INVALIDARG;
  Handle lock;
  lock.handle = CreateFileW((wide + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (lock.handle == INVALID_HANDLE_VALUE) return win::LastError();
  OVERLAPPED whole{};
  if (!LockFileEx(lock.handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) return win::LastError();

  std::string bytes;
  {
    Handle current;
    current.handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (current.handle != INVALID_HANDLE_VALUE) {
      const HRESULT hr = ReadAll(current.handle, bytes);
      if (FAILED(hr)) return hr;
    } else if (!Missing(GetLastError())) {
      return win::LastError();
    }
  }
  const HRESULT edited = edit(bytes);
  if (edited != S_OK) {
    UnlockFileEx(lock.handle, 0, 1, 0, &whole);
    return edited;
  }

  const std::wstring fresh = wide + L".new";
  HRESULT hr = S_OK;
  {
    Handle out;
    out.handle = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out.handle == INVALID_HANDLE_VALUE) return win::LastError();
    std::size_t done = 0;
    while (SUCCEEDED(hr) && done < bytes.size()) {
      DWORD put = 0;
      const std::size_t left = bytes.size() - done;
      const auto chunk = static_cast<DWORD>(left < (1u << 20) ? left : (1u << 20));
      if (!WriteFile(out.handle, bytes.data() + done, chunk, &put, nullptr)) hr = win::LastError();
      done += put;
    }
    if (SUCCEEDED(hr) && !FlushFileBuffers(out.handle)) hr = win::LastError();
  }
  if (SUCCEEDED(hr) && !MoveFileExW(fresh.c_str(), wide.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    hr = win::LastError();
  }
  if (FAILED(hr)) DeleteFileW(fresh.c_str());
  UnlockFileEx(lock.handle, 0, 1, 0, &whole);
  return hr;
}

}  // namespace xeb
