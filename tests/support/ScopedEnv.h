// Sets (or, given null, unsets) an environment variable for a scope and puts
// the old value back afterwards. Values are UTF-8 text on every system (on
// Windows set through the wide environment, which the platform reads).
// tzset() follows each change, so a TZ set here takes effect at once.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#if defined(_WIN32)
#include <filesystem>
#endif

namespace hfs_test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
#if defined(_WIN32)
    if (const wchar_t* old = _wgetenv(Wide(name).c_str())) old_ = Narrow(old);
#else
    if (const char* old = std::getenv(name)) old_ = old;
#endif
    Set(value);
  }
  ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
#if defined(_WIN32)
  static std::wstring Wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
  }
  static std::string Narrow(const wchar_t* wide) {
    const std::u8string utf8 = std::filesystem::path(wide).u8string();
    return std::string(utf8.begin(), utf8.end());
  }
#endif

  void Set(const char* value) {
#if defined(_WIN32)
    _wputenv_s(Wide(name_).c_str(), value != nullptr ? Wide(value).c_str() : L"");  // "" unsets
    _tzset();
#else
    if (value != nullptr) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
    tzset();
#endif
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace hfs_test
