// Folder creation and removal on POSIX.
//
// Removal works through directory handles only: every folder is opened with
// O_NOFOLLOW relative to its parent's handle, and every entry is removed
// with unlinkat relative to the handle of the folder that holds it. A link
// is never followed, so swapping a folder for a link while the removal runs
// cannot lead it out of the tree (the hole that remove_dir_all implementations
// had before CVE-2022-21658). Nothing but folders is ever opened, so a FIFO or
// a device in the tree is unlinked without being waited on.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "NarrowPath.h"
#include "RealServices.h"
#include "posix/PosixError.h"

namespace xeb {
namespace {

constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool IsLinkAt(int parent, const char* name) {
  struct stat st {};
  return fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens the folder name beneath parent without following a link. A link
// there is refused with ERROR_ACCESS_DENIED; other failures keep their errno
// in *error.
HRESULT OpenFolderAt(int parent, const char* name, Fd& folder, int* error = nullptr) {
  const int fd = openat(parent, name, kDirectoryOpenFlags);
  if (fd >= 0) {
    folder = Fd(fd);
    return S_OK;
  }
  const int saved = errno;
  if (error != nullptr) *error = saved;
  if ((saved == ELOOP || saved == ENOTDIR) && IsLinkAt(parent, name)) return posix::kAccessDenied;
  return posix::ResultFromErrno(saved);
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

HRESULT RemoveContents(int folder);

// Removes the entry name of parent, whatever it is; a folder goes with its
// content. type is the entry's d_type (DT_UNKNOWN when not known).
HRESULT RemoveEntryAt(int parent, const char* name, unsigned char type) {
  if (type == DT_UNKNOWN) {
    struct stat st {};
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT ? S_OK : posix::LastError();
    }
    type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
  }
  if (type != DT_DIR) {
    if (unlinkat(parent, name, 0) == 0 || errno == ENOENT) return S_OK;
    // It became a folder since it was listed: remove it as one.
    if (errno != EISDIR && errno != EPERM) return posix::LastError();
  }
  int error = 0;
  Fd folder;
  HRESULT hr = OpenFolderAt(parent, name, folder, &error);
  if (FAILED(hr)) {
    if (error == ENOENT) return S_OK;
    // No longer a folder (a file or a link put in its place): unlink the
    // entry itself, never what a link points to.
    if (error == ENOTDIR || error == ELOOP) {
      if (unlinkat(parent, name, 0) == 0 || errno == ENOENT) return S_OK;
      return posix::LastError();
    }
    return hr;
  }
  hr = RemoveContents(folder.release());
  if (FAILED(hr)) return hr;
  if (unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return S_OK;
  return posix::LastError();
}

// Removes everything in the folder open as fd, which it takes over.
HRESULT RemoveContents(int fd) {
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const HRESULT hr = posix::LastError();
    close(fd);
    return hr;
  }
  const int folder = dirfd(dir);
  HRESULT hr = S_OK;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) hr = posix::LastError();
      break;
    }
    if (IsDotOrDotDot(entry->d_name)) continue;
    hr = RemoveEntryAt(folder, entry->d_name, entry->d_type);
    if (FAILED(hr)) break;
  }
  closedir(dir);
  return hr;
}

// Removes the folder name of parent with its content; a link there is
// refused. An entry created while the content goes away can make the final
// rmdir fail with ENOTEMPTY: the content is then removed once more.
HRESULT RemoveTreeAt(int parent, const char* name) {
  for (int attempt = 0;; ++attempt) {
    Fd folder;
    HRESULT hr = OpenFolderAt(parent, name, folder);
    if (FAILED(hr)) return hr;
    hr = RemoveContents(folder.release());
    if (FAILED(hr)) return hr;
    if (unlinkat(parent, name, AT_REMOVEDIR) == 0) return S_OK;
    if (errno != ENOTEMPTY || attempt == 2) return posix::LastError();
  }
}

// A narrow path cut into its parent folder and last component, trailing
// slashes dropped. The last component is empty for "" and "/".
struct PathTail {
  std::string parent;
  std::string last;
};

PathTail SplitLast(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {slash == 0 ? std::string("/") : std::string(path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

bool IsBadComponent(std::string_view component) {
  return component.empty() || component == "." || component == "..";
}

}  // namespace

HRESULT RealFileSystem::MakeDirectory(const XEBUnicodeString& path, int is_private) {
  const mode_t mode = is_private != 0 ? 0700 : 0777;
  const NarrowPath narrow(path);
  if (!narrow.ok()) return E_INVALIDARG;
  if (mkdir(narrow.c_str(), mode) != 0) return posix::LastError();
  return S_OK;
}

HRESULT RealFileSystem::RemoveDirectoryR(const XEBUnicodeString& path) {
  const NarrowPath narrow(path);
  if (!narrow.ok()) return E_INVALIDARG;
  const PathTail tail = SplitLast(narrow.c_str());
  // The root, the current folder or its parent cannot be removed as a whole:
  // refuse them before anything inside is touched.
  if (IsBadComponent(tail.last)) return E_INVALIDARG;
  const int fd = open(tail.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return posix::LastError();
  const Fd parent_fd(fd);
  return RemoveTreeAt(parent_fd.get(), tail.last.c_str());
}

HRESULT RealFileSystem::RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                               const XEBUnicodeString& relative) {
  const NarrowPath base_path(base);
  const NarrowPath relative_path(relative);
  if (!base_path.ok() || !relative_path.ok()) return E_INVALIDARG;
  // The components of relative. On POSIX the backslash is an ordinary
  // file-name character: only the slash separates.
  std::vector<std::string> components;
  const std::string rel = relative_path.c_str();
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = rel.find('/', start);
    components.push_back(rel.substr(start, end == std::string::npos ? end : end - start));
    if (IsBadComponent(components.back())) return E_INVALIDARG;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const int fd = open(base_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return posix::LastError();
  Fd current(fd);
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    Fd next;
    const HRESULT hr = OpenFolderAt(current.get(), components[i].c_str(), next);
    if (FAILED(hr)) return hr;
    current = std::move(next);
  }
  return RemoveTreeAt(current.get(), components.back().c_str());
}

HRESULT RealFileSystem::GetTempDirectory(XEBUnicodeString*& temp) {
  const char* dir = getenv("TMPDIR");
  temp = new XEBUnicodeString(dir != nullptr && dir[0] != '\0' ? dir : "/tmp");
  return S_OK;
}

}  // namespace xeb
