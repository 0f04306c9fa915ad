// Whole-file reading and locked replacement on Windows (FileEdit.h).
//
// A file is opened with FILE_FLAG_BACKUP_SEMANTICS so that a folder opens
// too and can be told as one, then its handle is asked what it is before a
// byte is read: a named pipe or a character device (NUL, CON) is refused, so
// a read never waits on one. Files that are made (the lock, the new file)
// are opened with FILE_FLAG_OPEN_REPARSE_POINT, the new one with CREATE_NEW
// under a fresh random name, so a link planted at either name is never
// written through.
#include "FileEdit.h"

#include <windows.h>

#include <string>

#include "RealServices.h"
#include "platform/XEBFileEditSeam.h"
#include "windows/ScopedHandle.h"
#include "windows/WidePath.h"
#include "windows/WinSupport.h"

namespace xeb {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND; }

// The wide path, or false when it is empty or holds a NUL.
bool WideText(const XEBUnicodeString& path, std::wstring& wide) {
  const win::WidePath converted(path);
  if (!converted.ok() || converted.view().empty()) return false;
  wide = converted.view();
  return true;
}

std::string TooLarge(std::size_t limit) {
  return "is larger than " + std::to_string(limit) + " bytes, more than such a file ever holds";
}

// What an open handle is, for a refusal; empty for a regular file, whose
// information is then in info.
std::string NotRegular(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
  switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      return "is a named pipe, not a regular file";
    case FILE_TYPE_CHAR:
      return "is a character device, not a regular file";
    default:
      return "is not a regular file";
  }
  if (!GetFileInformationByHandle(file, &info)) return "cannot be looked at";
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return "is a symbolic link, not a regular file";
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "is a folder, not a regular file";
  }
  return {};
}

// Opens path (flags added to FILE_FLAG_BACKUP_SEMANTICS), checks that it is
// a regular file and reads it up to limit bytes. XEB_E_FILE_NOT_FOUND when
// nothing is there.
HRESULT OpenAndRead(const std::wstring& path, DWORD flags, std::size_t limit, std::string& bytes,
                    BY_HANDLE_FILE_INFORMATION& info, std::string& why) {
  const win::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags,
                                           nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (Missing(error)) return XEB_E_FILE_NOT_FOUND;
    why = "cannot be opened";
    return win::ResultFromWin32(error);
  }
  why = NotRegular(file.get(), info);
  if (!why.empty()) return XEB_E_BAD_FILE_TYPE;
  const ULONGLONG size = (ULONGLONG{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > limit) {
    why = TooLarge(limit);
    return XEB_E_FILE_TOO_LARGE;
  }
  std::string read_so_far;
  read_so_far.reserve(static_cast<std::size_t>(size));
  char buffer[8192];
  // The file may grow while it is read: one byte past the limit is enough.
  while (read_so_far.size() <= limit) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      why = "cannot be read";
      return win::LastError();
    }
    if (got == 0) break;
    read_so_far.append(buffer, got);
  }
  if (read_so_far.size() > limit) {
    why = TooLarge(limit);
    return XEB_E_FILE_TOO_LARGE;
  }
  bytes = std::move(read_so_far);
  return S_OK;
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return path.substr(0, slash == 0 || path[slash - 1] == L':' ? slash + 1 : slash);
}

bool CannotWriteFolder(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

std::string FolderRefusal(const std::wstring& folder) {
  return "cannot be replaced: its folder '" + win::ToNarrow(folder) +
         "' does not let a file be made in it (a new file is made there and renamed over it)";
}

// The file an edit of path works on: path itself, or the file a link there
// names (resolved once, whole).
HRESULT EditTarget(const std::wstring& path, std::wstring& target, std::string& why) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    target = path;
    return S_OK;
  }
  const win::ScopedHandle named(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!named.valid()) {
    const DWORD error = GetLastError();
    const bool missing = Missing(error) || error == ERROR_PATH_NOT_FOUND;
    why = missing ? "is a symbolic link to a file that does not exist"
                  : "is a symbolic link that cannot be followed";
    return missing ? XEB_E_FILE_NOT_FOUND : win::ResultFromWin32(error);
  }
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(named.get(), resolved.data(), static_cast<DWORD>(resolved.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) {
      why = "is a symbolic link that cannot be followed";
      return win::LastError();
    }
    if (length < resolved.size()) {
      resolved.resize(length);
      break;
    }
    resolved.resize(length);
  }
  // The final path comes in the long form; a drive path is kept short, as
  // the caller wrote its own.
  if (resolved.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    resolved.replace(0, 8, L"\\\\");
  } else if (resolved.rfind(L"\\\\?\\", 0) == 0 && resolved.size() > 6 && resolved[5] == L':') {
    resolved.erase(0, 4);
  }
  target = resolved;
  return S_OK;
}

// Makes a new file beside target under a fresh name, with the old file's
// attributes (attributes 0: the usual ones).
HRESULT MakeNewFile(const std::wstring& target, DWORD attributes, win::ScopedHandle& out,
                    std::wstring& fresh, std::string& why) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    if (!FreshNameSuffix(suffix)) {
      why = "cannot be replaced: no random name for its new file";
      return E_FAIL;
    }
    fresh = target + L".new-" + std::wstring(suffix.begin(), suffix.end());
    out.reset(CreateFileW(
        fresh.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
        (attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    if (out.valid()) return S_OK;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    why = CannotWriteFolder(error) ? FolderRefusal(FolderOf(target))
                                   : "cannot be replaced: its new file cannot be made";
    return win::ResultFromWin32(error);
  }
  why = "cannot be replaced: no free name for its new file";
  return XEB_E_ALREADY_EXISTS;
}

}  // namespace

HRESULT RealFileEdit::FlushFile(NativeFile file, const XEBUnicodeString&) {
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(file))) return win::LastError();
  return S_OK;
}

HRESULT RealFileEdit::ReplaceFile(const XEBUnicodeString& fresh, const XEBUnicodeString& target) {
  std::wstring from, to;
  if (!WideText(fresh, from) || !WideText(target, to)) return E_INVALIDARG;
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return win::LastError();
  }
  return S_OK;
}

HRESULT ReadWholeFile(const XEBUnicodeString& path, std::size_t limit, std::string& bytes,
                      std::string& why) {
  std::wstring wide;
  if (!WideText(path, wide)) {
    why = "is not a path the system can be given";
    return E_INVALIDARG;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  return OpenAndRead(wide, 0, limit, bytes, info, why);
}

HRESULT EditFileLocked(const XEBUnicodeString& path, std::size_t limit,
                       const std::function<HRESULT(std::string& bytes)>& edit, std::string& why) {
  std::wstring wide;
  if (!WideText(path, wide)) {
    why = "is not a path the system can be given";
    return E_INVALIDARG;
  }
  std::wstring target;
  HRESULT hr = EditTarget(wide, target, why);
  if (FAILED(hr)) return hr;

  const std::wstring lock_path = target + L".lock";
  const win::ScopedHandle lock(
      CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!lock.valid()) {
    const DWORD error = GetLastError();
    why = CannotWriteFolder(error)
              ? FolderRefusal(FolderOf(target))
              : "cannot be locked: its lock '" + win::ToNarrow(lock_path) + "' cannot be opened";
    return win::ResultFromWin32(error);
  }
  BY_HANDLE_FILE_INFORMATION lock_info{};
  if (const std::string trouble = NotRegular(lock.get(), lock_info); !trouble.empty()) {
    why = "cannot be locked: its lock '" + win::ToNarrow(lock_path) + "' " + trouble +
          (trouble.find("link") != std::string::npos ? ", and a lock is never opened through one"
                                                     : "");
    return XEB_E_BAD_FILE_TYPE;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
    why = "cannot be locked";
    return win::LastError();
  }
  struct Unlock {
    HANDLE lock;
    OVERLAPPED* whole;
    ~Unlock() { UnlockFileEx(lock, 0, 1, 0, whole); }
  } unlock{lock.get(), &whole};

  std::string bytes;
  BY_HANDLE_FILE_INFORMATION info{};
  // The target was resolved already: a link that appears there now is
  // refused, not followed.
  hr = OpenAndRead(target, FILE_FLAG_OPEN_REPARSE_POINT, limit, bytes, info, why);
  const bool existed = hr != XEB_E_FILE_NOT_FOUND;
  if (FAILED(hr) && existed) return hr;
  const HRESULT edited = edit(bytes);
  if (edited != S_OK) return edited;

  // The new file keeps the old one's attributes (hidden stays hidden); a
  // read-only one is refused by the rename, as it should be.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  std::wstring fresh;
  win::ScopedHandle out;
  hr = MakeNewFile(target, existed ? info.dwFileAttributes & kKept : 0, out, fresh, why);
  if (FAILED(hr)) return hr;
  std::size_t done = 0;
  while (SUCCEEDED(hr) && done < bytes.size()) {
    DWORD put = 0;
    const std::size_t left = bytes.size() - done;
    const auto chunk = static_cast<DWORD>(left < (1u << 20) ? left : (1u << 20));
    if (!WriteFile(out.get(), bytes.data() + done, chunk, &put, nullptr)) {
      hr = win::LastError();
      why = "cannot be replaced: its new file '" + win::ToNarrow(fresh) + "' cannot be written";
    }
    done += put;
  }
  FileEdit& steps = Current<FileEdit>();
  const XEBUnicodeString fresh_text = win::FromWide(fresh);
  if (SUCCEEDED(hr)) {
    hr = steps.FlushFile(reinterpret_cast<NativeFile>(out.get()), fresh_text);
    if (FAILED(hr)) why = "cannot be replaced: its new file cannot be flushed to the disk";
  }
  out.reset();  // a file still open cannot be renamed
  if (SUCCEEDED(hr)) {
    hr = steps.ReplaceFile(fresh_text, win::FromWide(target));
    if (FAILED(hr)) why = "cannot be replaced by its new file";
  }
  if (FAILED(hr)) DeleteFileW(fresh.c_str());
  return hr;
}

}  // namespace xeb
