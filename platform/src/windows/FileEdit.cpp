// Whole-file reading and locked replacement on Windows (FileEdit.h).
#include "FileEdit.h"

#include <windows.h>

#include <string>

#include "windows/ScopedHandle.h"
#include "windows/WidePath.h"
#include "windows/WinSupport.h"

namespace xeb {
namespace {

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
  const win::ScopedHandle file(CreateFileW(wide.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    return Missing(error) ? XEB_E_FILE_NOT_FOUND : win::ResultFromWin32(error);
  }
  return ReadAll(file.get(), bytes);
}

HRESULT EditFileLocked(const XEBUnicodeString& path,
                       const std::function<HRESULT(std::string& bytes)>& edit) {
  std::wstring wide;
  if (!WideText(path, wide)) return E_INVALIDARG;
  const win::ScopedHandle lock(CreateFileW((wide + L".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!lock.valid()) return win::LastError();
  OVERLAPPED whole{};
  if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) return win::LastError();

  std::string bytes;
  {
    const win::ScopedHandle current(CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (current.valid()) {
      const HRESULT hr = ReadAll(current.get(), bytes);
      if (FAILED(hr)) return hr;
    } else if (!Missing(GetLastError())) {
      return win::LastError();
    }
  }
  const HRESULT edited = edit(bytes);
  if (edited != S_OK) {
    UnlockFileEx(lock.get(), 0, 1, 0, &whole);
    return edited;
  }

  const std::wstring fresh = wide + L".new";
  HRESULT hr = S_OK;
  {
    const win::ScopedHandle out(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) return win::LastError();
    std::size_t done = 0;
    while (SUCCEEDED(hr) && done < bytes.size()) {
      DWORD put = 0;
      const std::size_t left = bytes.size() - done;
      const auto chunk = static_cast<DWORD>(left < (1u << 20) ? left : (1u << 20));
      if (!WriteFile(out.get(), bytes.data() + done, chunk, &put, nullptr)) hr = win::LastError();
      done += put;
    }
    if (SUCCEEDED(hr) && !FlushFileBuffers(out.get())) hr = win::LastError();
  }
  if (SUCCEEDED(hr) && !MoveFileExW(fresh.c_str(), wide.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    hr = win::LastError();
  }
  if (FAILED(hr)) DeleteFileW(fresh.c_str());
  UnlockFileEx(lock.get(), 0, 1, 0, &whole);
  return hr;
}

}  // namespace xeb
