// A fresh folder of its own for one test, removed with everything in it when
// the object goes away. POSIX: made with mkdtemp under TMPDIR (or /tmp), mode
// 0700. Windows: a uniquely named folder under the temporary directory.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <cstdlib>
#endif

namespace hfs_test {

class ScopedTempDir {
 public:
  ScopedTempDir() {
#if defined(_WIN32)
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate = base / ("hfs-test-" + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(candidate, ec)) path_ = candidate;
    }
#else
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && tmp[0] != '\0') ? tmp : "/tmp";
    pattern += "/hfs-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
#endif
  }
  ~ScopedTempDir() { Remove(); }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }
  // The path of name inside the folder, as narrow text.
  std::string Child(const std::string& name) const { return (path_ / name).string(); }
  bool valid() const { return !path_.empty(); }

  // Removes the folder now (links inside are removed, not followed); true
  // when nothing of it is left.
  bool Remove() {
    if (path_.empty()) return true;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    const bool gone = !std::filesystem::exists(std::filesystem::symlink_status(path_));
    if (gone) path_.clear();
    return gone;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace hfs_test
