// Environment, local time, random bytes and the library's own folder on
// Windows.
#include <rpc.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "RealServices.h"
#include "windows/WinSupport.h"

namespace xeb {

const char* RealEnvironment::GetEnv(const char* name) {
  std::wstring wide_name;
  if (!win::ToWide(std::string_view(name), wide_name)) return nullptr;
  std::wstring value;
  if (!win::ReadVariable(wide_name.c_str(), value)) return nullptr;
  // The narrow values live as long as the process; a value that changes gets
  // a new entry, so text handed out earlier stays valid.
  static std::mutex lock;
  static std::map<std::string, std::string> kept;
  const std::string narrow = win::ToNarrow(value);
  std::lock_guard<std::mutex> guard(lock);
  auto found = kept.find(narrow);
  if (found == kept.end()) found = kept.emplace(narrow, narrow).first;
  return found->second.c_str();
}

bool RealClock::ToLocalTime(std::int64_t seconds, std::tm& local) {
  const auto when = static_cast<__time64_t>(seconds);
  // A changed TZ counts, as on POSIX.
  _tzset();
  return _localtime64_s(&local, &when) == 0;
}

bool RealIdentifiers::RandomBytes(std::uint8_t (&bytes)[16]) {
  // UuidCreate draws a version-4 identifier from the system's secure random
  // source; its 16 bytes are the random bytes asked for (the version and
  // variant bits are set again by the caller).
  UUID id{};
  if (UuidCreate(&id) != RPC_S_OK) return false;
  static_assert(sizeof id == sizeof bytes);
  std::memcpy(bytes, &id, sizeof bytes);
  return true;
}

std::string LibraryDirectory() {
  HMODULE module = nullptr;
  // The address of a function of this library names the module it was
  // loaded from.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&LibraryDirectory)), &module)) {
    return {};
  }
  std::wstring file(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, file.data(), static_cast<DWORD>(file.size()));
    if (length == 0) return {};
    if (length < file.size()) {
      file.resize(length);
      break;
    }
    if (file.size() >= 32768) return {};
    file.resize(file.size() * 2);
  }
  const std::size_t separator = file.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  // "C:\HalvexFileServices.dll" lies in "C:\".
  const bool root = separator == 2 && file[1] == L':';
  return win::ToNarrow(std::wstring_view(file).substr(0, root ? separator + 1 : separator));
}

}  // namespace xeb
