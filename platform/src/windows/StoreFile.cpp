// The preference store's file on Windows.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "StoreFile.h"

#include <windows.h>

#include "ScopedHandle.h"
#include "WidePath.h"
#include "WinSupport.h"

namespace xeb::store {
namespace {

// Windows allocates the message buffer, which LocalFree releases once narrow holds its own copy; a
// code without a message gives its number. Trailing line ends and full stops are cut: "Access is
// denied.\r\n" becomes "Access is denied".
std::string ErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string narrow = length > 0 ? win::ToNarrow(std::wstring_view(text, length))
                                  : "system error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!narrow.empty() &&
         (narrow.back() == '\n' || narrow.back() == '\r' || narrow.back() == '.')) {
    narrow.pop_back();
  }
  return narrow;
}

}  // namespace

// Reads the attributes first and opens the path only when they show neither a link nor a folder.
// kind becomes kRegular as the last step, so a failed open, size query or read returns with error
// set and kind as it started. A missing path is a kind, not an error.
FileFacts Inspect(const std::string& path, std::size_t head_size) {
  FileFacts facts;
  const win::WidePath wide(path);
  if (!wide.ok()) {
    facts.error = "the path holds a NUL";
    return facts;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      facts.kind = FileKind::kMissing;
    } else {
      facts.error = ErrorText(error);
    }
    return facts;
  }
  // Tested before the folder bit: a junction or a link to a directory carries both attributes and
  // would otherwise count as a folder.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    facts.kind = FileKind::kLink;
    return facts;
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.kind = FileKind::kFolder;
    return facts;
  }
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not its target, should one take the file's
  // place after the attributes were read.
  const win::ScopedHandle opened(CreateFileW(
      wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const HANDLE file = opened.get();
  if (!opened.valid()) {
    facts.error = ErrorText(GetLastError());
    return facts;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    facts.error = ErrorText(GetLastError());
    return facts;
  }
  facts.size = static_cast<std::uint64_t>(size.QuadPart);
  facts.head.resize(head_size);
  DWORD got = 0;
  if (!ReadFile(file, facts.head.data(), static_cast<DWORD>(head_size), &got, nullptr)) {
    facts.error = ErrorText(GetLastError());
    return facts;
  }
  // A 10-byte file read with a head_size of 64 leaves 10 bytes in head.
  facts.head.resize(got);
  facts.kind = FileKind::kRegular;
  return facts;
}

// False has two meanings: taken set and why untouched when the name is in use, or taken clear and
// why filled. Both paths must lie on one volume, since the flags do not let the move fall back to
// copying.
bool Publish(const std::string& temp, const std::string& path, bool& taken, std::string& why) {
  taken = false;
  const win::WidePath wide_temp(temp);
  const win::WidePath wide_path(path);
  if (!wide_temp.ok() || !wide_path.ok()) {
    why = "the path holds a NUL";
    return false;
  }
  // Without MOVEFILE_REPLACE_EXISTING the move fails when path exists.
  if (MoveFileExW(wide_temp.c_str(), wide_path.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    taken = true;
  } else {
    why = ErrorText(error);
  }
  return false;
}

// A failed delete is not reported.
void RemoveFile(const std::string& path) {
  const win::WidePath wide(path);
  if (wide.ok()) DeleteFileW(wide.c_str());
}

}  // namespace xeb::store
