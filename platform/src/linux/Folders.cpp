// Folder creation and removal on Linux.
//
// Removal works through directory handles only: every folder is opened with
// O_NOFOLLOW relative to its parent's handle, and every entry is removed
// with unlinkat relative to the handle of the folder that holds it. A link
// is never followed, so swapping a folder for a link while the removal runs
// cannot lead it out of the tree (the hole that remove_dir_all implementations
// had before CVE-2022-21658). Nothing but folders is ever opened, so a FIFO or
// a device in the tree is unlinked without being waited on.
//
// The walk keeps one folder open at a time, as fts does: it leaves a folder
// for a sub-folder and comes back through the sub-folder's "..", checking
// that it is the folder it left (device and inode); the names still to visit
// wait on the heap, never on the call stack. A folder whose mount id (statx)
// is not the tree's is never entered, since a bind mount of the same device
// shares st_dev.
//
// Walks beneath an anchor folder use openat2 with RESOLVE_BENEATH,
// RESOLVE_NO_SYMLINKS and RESOLVE_NO_XDEV where the kernel has it (5.6), and
// one O_NOFOLLOW step per component with the same mount check otherwise.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "NarrowPath.h"
#include "RealServices.h"
#include "linux/PosixError.h"
#include "linux/RemovalObserver.h"
#include "linux/ScopedFd.h"

namespace xeb {
namespace {

constinit std::atomic<posix::RemovalObserver*> removal_observer{nullptr};

using posix::ScopedFd;

// A folder to read; an anchor or a folder passed through needs only search
// permission, so it is opened as a path.
constexpr int kReadFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr int kPassFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kAnchorFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;  // its own links followed

HRESULT Busy() { return XEB_E_BUSY; }

// Which folder a handle holds, and on which mount.
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  std::uint64_t mount = 0;
  bool has_mount = false;  // kernels before 5.8 give no mount id

  bool SameFolder(const Identity& other) const { return dev == other.dev && ino == other.ino; }
  bool SameMount(const Identity& other) const {
    return has_mount && other.has_mount ? mount == other.mount : dev == other.dev;
  }
};

bool Identify(int fd, const char* name, int at_flags, Identity& id) {
  struct statx sx {};
  if (statx(fd, name, at_flags, STATX_INO | STATX_MNT_ID, &sx) != 0) return false;
  id.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  id.ino = sx.stx_ino;
  id.has_mount = (sx.stx_mask & STATX_MNT_ID) != 0;
  id.mount = id.has_mount ? sx.stx_mnt_id : 0;
  return true;
}

bool Identify(int fd, Identity& id) { return Identify(fd, "", AT_EMPTY_PATH, id); }

bool IsLinkAt(int parent, const char* name) {
  struct stat st {};
  return fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens the folder name beneath parent with flags, never following a link.
// A link there is refused with ERROR_ACCESS_DENIED; other failures keep their
// errno in *error.
HRESULT OpenFolderAt(int parent, const char* name, int flags, ScopedFd& folder,
                     int* error = nullptr) {
  const int fd = openat(parent, name, flags);
  if (fd >= 0) {
    folder = ScopedFd(fd);
    return S_OK;
  }
  const int saved = errno;
  if (error != nullptr) *error = saved;
  if ((saved == ELOOP || saved == ENOTDIR) && IsLinkAt(parent, name)) return XEB_E_ACCESS_DENIED;
  return ResultFromErrno(saved);
}

// Opens anchor/parts[0]/.../parts[count-1] as a path handle, resolved beneath
// anchor without following a link or entering another mount.
HRESULT OpenBeneath(int anchor, const Identity& anchor_id, const std::vector<std::string>& parts,
                    std::size_t count, ScopedFd& out) {
  if (count == 0) {
    const int fd = fcntl(anchor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return posix::LastError();
    out = ScopedFd(fd);
    return S_OK;
  }
  std::string relative;
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) relative.push_back('/');
    relative += parts[i];
  }
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
  const long fd = syscall(SYS_openat2, anchor, relative.c_str(), &how, sizeof how);
  if (fd >= 0) {
    out = ScopedFd(static_cast<int>(fd));
    return S_OK;
  }
  if (errno == ELOOP) return XEB_E_ACCESS_DENIED;
  if (errno == EXDEV) return Busy();
  if (errno != ENOSYS) return posix::LastError();

  // No openat2: one component at a time.
  ScopedFd current(fcntl(anchor, F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) return posix::LastError();
  for (std::size_t i = 0; i < count; ++i) {
    ScopedFd next;
    const HRESULT hr = OpenFolderAt(current.get(), parts[i].c_str(), kPassFolderFlags, next);
    if (FAILED(hr)) return hr;
    Identity id;
    if (!Identify(next.get(), id)) return posix::LastError();
    if (!id.SameMount(anchor_id)) return Busy();
    current = std::move(next);
  }
  out = std::move(current);
  return S_OK;
}

// One folder of the tree on the way down.
struct Level {
  Identity id;
  std::string name;                  // its name in the folder above
  std::vector<std::string> folders;  // its sub-folders still to remove
  bool kept = false;                 // something in it could not be removed
  int passes = 0;                    // times its content was read
};

// Removes one tree: the folder name of parent, which lies on the mount of
// tree_mount.
class TreeRemoval {
 public:
  TreeRemoval(int parent, const Identity& tree_mount) : parent_(parent), mount_(tree_mount) {}

  HRESULT Run(const std::string& name) {
    ScopedFd top;
    HRESULT hr = OpenFolderAt(parent_, name.c_str(), kReadFolderFlags, top);
    if (FAILED(hr)) return hr;
    if (!Enter(std::move(top), name, 0)) return first_;
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (!level.folders.empty()) {
        const std::string sub = std::move(level.folders.back());
        level.folders.pop_back();
        Descend(sub);
      } else if (!Ascend()) {
        break;
      }
    }
    return first_;
  }

 private:
  void Note(HRESULT hr) {
    if (SUCCEEDED(first_)) first_ = hr;
  }
  // Notes a failure that leaves something in the current folder.
  void Keep(HRESULT hr) {
    Note(hr);
    if (!levels_.empty()) levels_.back().kept = true;
  }

  // Makes folder (just opened, readable) the current one: checks its mount,
  // unlinks what is not a folder and lists its sub-folders. False when it is
  // not entered.
  bool Enter(ScopedFd folder, const std::string& name, int passes) {
    Identity id;
    if (!Identify(folder.get(), id)) {
      Keep(posix::LastError());
      return false;
    }
    if (!id.SameMount(mount_)) {
      Keep(Busy());  // another file system: never entered, never removed
      return false;
    }
    current_ = std::move(folder);
    levels_.push_back(Level{id, name, {}, false, passes + 1});
    ReadContent();
    return true;
  }

  void ReadContent() {
    Level& level = levels_.back();
    const int fd = current_.get();
    // The stream takes a copy of the descriptor, which stays ours until
    // fdopendir has taken it.
    ScopedFd copy(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    DIR* dir = copy.valid() ? fdopendir(copy.get()) : nullptr;
    if (dir == nullptr) {
      Keep(posix::LastError());
      return;
    }
    copy.release();
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) Keep(posix::LastError());
        break;
      }
      if (IsDotOrDotDot(entry->d_name)) continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          if (errno != ENOENT) Keep(posix::LastError());
          continue;
        }
        type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
      }
      if (type == DT_DIR) {
        level.folders.emplace_back(entry->d_name);
        continue;
      }
      if (unlinkat(fd, entry->d_name, 0) == 0 || errno == ENOENT) continue;
      // It became a folder since it was listed: remove it as one.
      if (errno == EISDIR || (errno == EPERM && !IsLinkAt(fd, entry->d_name))) {
        struct stat st {};
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
          level.folders.emplace_back(entry->d_name);
          continue;
        }
        errno = EPERM;
      }
      Keep(posix::LastError());
    }
    closedir(dir);
    if (posix::RemovalObserver* observer = removal_observer.load()) {
      observer->Read(level.name.c_str(), level.passes);
    }
  }

  void Descend(const std::string& sub) {
    const int fd = current_.get();
    ScopedFd child;
    int error = 0;
    const HRESULT hr = OpenFolderAt(fd, sub.c_str(), kReadFolderFlags, child, &error);
    if (SUCCEEDED(hr)) {
      Enter(std::move(child), sub, 0);
      return;
    }
    if (error == ENOENT) return;
    // No longer a folder (a file or a link put in its place): unlink the
    // entry itself, never what a link points to.
    if (error == ENOTDIR || error == ELOOP) {
      if (unlinkat(fd, sub.c_str(), 0) != 0 && errno != ENOENT) Keep(posix::LastError());
      return;
    }
    // It cannot be read: an empty one still goes.
    if (unlinkat(fd, sub.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return;
    Keep(hr);
  }

  // The current folder's content is done: back to the folder above, where
  // it is removed (or read once more, when something was made in it
  // meanwhile). False when the walk must stop.
  bool Ascend() {
    Level done = std::move(levels_.back());
    levels_.pop_back();
    ScopedFd above;
    if (levels_.empty()) {
      above = ScopedFd(fcntl(parent_, F_DUPFD_CLOEXEC, 0));
      if (!above.valid()) {
        Note(posix::LastError());
        return false;
      }
    } else {
      above = ScopedFd(openat(current_.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      Identity id;
      if (!above.valid() || !Identify(above.get(), id) || !id.SameFolder(levels_.back().id)) {
        // Moved while it was emptied: whatever holds it now is no part of
        // the tree.
        Note(XEB_E_FILE_NOT_FOUND);
        return false;
      }
    }
    current_ = std::move(above);
    const int fd = current_.get();
    if (done.kept) {
      if (!levels_.empty()) levels_.back().kept = true;
      return true;
    }
    if (unlinkat(fd, done.name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
    if (errno == ENOTEMPTY && done.passes < 3) {
      ScopedFd again;
      const HRESULT hr = OpenFolderAt(fd, done.name.c_str(), kReadFolderFlags, again);
      if (FAILED(hr)) {
        Keep(hr);
      } else {
        Enter(std::move(again), done.name, done.passes);
      }
      return true;
    }
    Keep(posix::LastError());
    return true;
  }

  const int parent_;
  const Identity mount_;
  ScopedFd current_;
  std::vector<Level> levels_;
  HRESULT first_ = S_OK;
};

}  // namespace

void posix::SetRemovalObserver(posix::RemovalObserver* observer) noexcept {
  removal_observer.store(observer);
}

namespace {

HRESULT RemoveTreeAt(int parent, const std::string& name) {
  Identity parent_id;
  if (!Identify(parent, parent_id)) return posix::LastError();
  return TreeRemoval(parent, parent_id).Run(name);
}

// Walks one tree for XEBWalkDirectoryTree, as TreeRemoval does: one folder
// open at a time, its sub-folders' names on the heap, back up through "..".
class TreeWalk {
 public:
  TreeWalk(int flags, XEBTreeVisitor& visitor) : flags_(flags), visitor_(visitor) {}

  HRESULT Run(ScopedFd top) {
    if (!Enter(std::move(top), 0)) return first_;
    while (!levels_.empty() && !stopped_) {
      Level& level = levels_.back();
      if (level.folders.empty()) {
        if (!Ascend()) break;
        continue;
      }
      path_.resize(level.prefix);
      path_ += level.folders.back();
      level.folders.pop_back();
      ScopedFd child;
      int error = 0;
      const HRESULT hr = OpenFolderAt(current_.get(), path_.c_str() + levels_.back().prefix,
                                      kReadFolderFlags, child, &error);
      if (SUCCEEDED(hr)) {
        path_ += '/';
        Enter(std::move(child), path_.size());
      } else if (error != ENOENT && error != ENOTDIR && error != ELOOP) {
        // Gone since it was listed, or a file or link put in its place:
        // nothing to enter. Anything else is a gap the caller must hear of.
        Tell(hr);
      }
    }
    return stopped_ ? S_FALSE : first_;
  }

 private:
  struct Level {
    Identity id;
    std::size_t prefix = 0;            // bytes of path_ up to and with its '/'
    std::vector<std::string> folders;  // sub-folders still to enter, the next last
  };

  // Tells the failure of the folder that path_ names (a '/' at its end
  // dropped).
  void Tell(HRESULT hr) {
    if (SUCCEEDED(first_)) first_ = hr;
    if (!path_.empty() && path_.back() == '/') path_.pop_back();
    visitor_.Unlisted(path_.c_str(), hr);
  }

  // Lists folder, whose path ends at prefix; false when it is not entered.
  bool Enter(ScopedFd folder, std::size_t prefix) {
    Level level;
    level.prefix = prefix;
    if (!Identify(folder.get(), level.id)) {
      Tell(posix::LastError());
      return false;
    }
    ScopedFd copy(fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    DIR* dir = copy.valid() ? fdopendir(copy.get()) : nullptr;
    if (dir == nullptr) {
      Tell(posix::LastError());
      return false;
    }
    copy.release();  // closedir closes it
    const int fd = dirfd(dir);
    XEBTreeEntry entry;
    for (;;) {
      errno = 0;
      const dirent* found = readdir(dir);
      if (found == nullptr) {
        if (errno != 0) {
          path_.resize(prefix);
          Tell(posix::LastError());
        }
        break;
      }
      if (IsDotOrDotDot(found->d_name)) continue;
      path_.resize(prefix);
      path_ += found->d_name;
      entry.type = TypeOf(found->d_type);
      entry.has_status = false;
      if (entry.type == 0 || (flags_ & XEB_WALK_STATUS) != 0) {
        if (fstatat(fd, found->d_name, &entry.status, AT_SYMLINK_NOFOLLOW) == 0) {
          entry.has_status = true;
          entry.type = TypeOfMode(entry.status.st_mode);
        } else if (errno == ENOENT) {
          continue;  // gone since the read
        } else if (entry.type == 0) {
          entry.type = XEB_ENTRY_OTHER;
        }
      }
      entry.path = path_.c_str();
      entry.length = path_.size();
      entry.name_offset = prefix;
      if (!visitor_.Entry(entry)) {
        stopped_ = true;
        break;
      }
      if (entry.type == XEB_ENTRY_FOLDER && (flags_ & XEB_WALK_RECURSIVE) != 0) {
        level.folders.emplace_back(found->d_name);
      }
    }
    closedir(dir);
    std::reverse(level.folders.begin(), level.folders.end());
    current_ = std::move(folder);
    levels_.push_back(std::move(level));
    return true;
  }

  // Back to the folder above, checked to be the one the walk came from.
  bool Ascend() {
    levels_.pop_back();
    if (levels_.empty()) return false;
    ScopedFd above(openat(current_.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    Identity id;
    if (!above.valid() || !Identify(above.get(), id) || !id.SameFolder(levels_.back().id)) {
      // Moved while it was listed: what holds it now is no part of the tree.
      path_.resize(levels_.back().prefix);
      Tell(XEB_E_PATH_NOT_FOUND);
      return false;
    }
    current_ = std::move(above);
    return true;
  }

  static int TypeOf(unsigned char d_type) {
    switch (d_type) {
      case DT_REG:
        return XEB_ENTRY_FILE;
      case DT_DIR:
        return XEB_ENTRY_FOLDER;
      case DT_LNK:
        return XEB_ENTRY_LINK;
      case DT_UNKNOWN:
        return 0;
      default:
        return XEB_ENTRY_OTHER;
    }
  }

  static int TypeOfMode(mode_t mode) {
    if (S_ISREG(mode)) return XEB_ENTRY_FILE;
    if (S_ISDIR(mode)) return XEB_ENTRY_FOLDER;
    if (S_ISLNK(mode)) return XEB_ENTRY_LINK;
    return XEB_ENTRY_OTHER;
  }

  const int flags_;
  XEBTreeVisitor& visitor_;
  ScopedFd current_;
  std::string path_;
  std::vector<Level> levels_;
  HRESULT first_ = S_OK;
  bool stopped_ = false;
};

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

// The home folder: HOME, else the user database's entry.
std::string HomeFolder() {
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return std::string();
}

bool IsRootOrHome(const Identity& folder) {
  Identity other;
  if (Identify(AT_FDCWD, "/", 0, other) && other.SameFolder(folder)) return true;
  const std::string home = HomeFolder();
  return !home.empty() && Identify(AT_FDCWD, home.c_str(), 0, other) && other.SameFolder(folder);
}

// What base and relative lead to: the anchor opened and the components of
// relative. E_INVALIDARG for a NUL or a bad component.
struct Beneath {
  ScopedFd anchor;
  Identity anchor_id;
  std::vector<std::string> parts;
};

HRESULT OpenAnchor(const XEBUnicodeString& base, const XEBUnicodeString& relative, Beneath& out) {
  const NarrowPath base_path(base);
  const NarrowPath relative_path(relative);
  if (!base_path.ok() || !relative_path.ok()) return E_INVALIDARG;
  if (!SplitComponents(std::string_view(relative_path.c_str()), out.parts)) return E_INVALIDARG;
  out.anchor = ScopedFd(open(base_path.c_str(), kAnchorFlags));
  if (!out.anchor.valid()) return posix::LastError();
  if (!Identify(out.anchor.get(), out.anchor_id)) return posix::LastError();
  return S_OK;
}

}  // namespace

HRESULT RealFileSystem::MakeDirectory(const XEBUnicodeString& path, int is_private) {
  const bool on_the_way = is_private == XEB_FOLDER_ON_THE_WAY;
  const mode_t mode = is_private != 0 && !on_the_way ? 0700 : 0777;
  const NarrowPath narrow(path);
  if (!narrow.ok()) return E_INVALIDARG;
  if (mkdir(narrow.c_str(), mode) != 0) return posix::LastError();
  if (!on_the_way) return S_OK;
  // The umask cannot be read without changing it for every thread, so the
  // owner's write and search are added afterwards where it took them, on
  // the folder itself (never through a link put in its place).
  struct stat made {};
  if (fstatat(AT_FDCWD, narrow.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0) {
    return posix::LastError();
  }
  if (!S_ISDIR(made.st_mode)) return XEB_E_ACCESS_DENIED;
  const mode_t wanted = (made.st_mode & 07777) | S_IWUSR | S_IXUSR;
  if (wanted != (made.st_mode & 07777) &&
      fchmodat(AT_FDCWD, narrow.c_str(), wanted, AT_SYMLINK_NOFOLLOW) != 0) {
    return posix::LastError();
  }
  return S_OK;
}

HRESULT RealFileSystem::MakeDirectoryBeneath(const XEBUnicodeString& base,
                                             const XEBUnicodeString& relative, int is_private) {
  Beneath at;
  HRESULT hr = OpenAnchor(base, relative, at);
  if (FAILED(hr)) return hr;
  ScopedFd parent;
  hr = OpenBeneath(at.anchor.get(), at.anchor_id, at.parts, at.parts.size() - 1, parent);
  if (FAILED(hr)) return hr;
  if (mkdirat(parent.get(), at.parts.back().c_str(), is_private != 0 ? 0700 : 0777) != 0) {
    return posix::LastError();
  }
  return S_OK;
}

HRESULT RealFileSystem::RemoveDirectoryR(const XEBUnicodeString& path) {
  const NarrowPath narrow(path);
  if (!narrow.ok()) return E_INVALIDARG;
  const PathTail tail = SplitLast(narrow.c_str());
  // The root, the current folder or its parent cannot be removed as a whole:
  // refuse them before anything inside is touched.
  if (IsBadComponent(std::string_view(tail.last))) return E_INVALIDARG;
  const ScopedFd parent(open(tail.parent.c_str(), kAnchorFlags));
  if (!parent.valid()) return posix::LastError();
  return RemoveTreeAt(parent.get(), tail.last);
}

HRESULT RealFileSystem::RemoveDirectoryBeneath(const XEBUnicodeString& base,
                                               const XEBUnicodeString& relative) {
  Beneath at;
  HRESULT hr = OpenAnchor(base, relative, at);
  if (FAILED(hr)) return hr;
  if (IsRootOrHome(at.anchor_id)) return XEB_E_ACCESS_DENIED;
  ScopedFd parent;
  hr = OpenBeneath(at.anchor.get(), at.anchor_id, at.parts, at.parts.size() - 1, parent);
  if (FAILED(hr)) return hr;
  return RemoveTreeAt(parent.get(), at.parts.back());
}

HRESULT RealFileSystem::WalkDirectoryTree(const XEBUnicodeString& top, int flags,
                                          XEBTreeVisitor& visitor) {
  const NarrowPath narrow(top);
  if (!narrow.ok()) return E_INVALIDARG;
  if (narrow.c_str()[0] == '\0') return XEB_E_PATH_NOT_FOUND;
  // top's own spelling is followed, as ls follows a link named on its line.
  ScopedFd folder(open(narrow.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (!folder.valid()) return posix::LastError();
  return TreeWalk(flags, visitor).Run(std::move(folder));
}

HRESULT RealFileSystem::RemoveFileBeneath(const XEBUnicodeString& base,
                                          const XEBUnicodeString& name) {
  Beneath at;
  const HRESULT hr = OpenAnchor(base, name, at);
  if (FAILED(hr)) return hr;
  if (at.parts.size() != 1) return E_INVALIDARG;
  const char* file = at.parts.front().c_str();
  struct stat st {};
  if (fstatat(at.anchor.get(), file, &st, AT_SYMLINK_NOFOLLOW) != 0) return posix::LastError();
  if (!S_ISREG(st.st_mode)) return XEB_E_ACCESS_DENIED;
  // Should a link be swapped in meanwhile, unlinkat removes the link itself:
  // what it leads to is never touched.
  if (unlinkat(at.anchor.get(), file, 0) != 0) return posix::LastError();
  return S_OK;
}

bool RealFileSystem::IsRootOrHomeFolder(const XEBUnicodeString& folder) {
  const NarrowPath narrow(folder);
  if (!narrow.ok()) return false;
  Identity id;
  return Identify(AT_FDCWD, narrow.c_str(), 0, id) && IsRootOrHome(id);
}

HRESULT RealFileSystem::GetTempDirectory(XEBUnicodeString*& temp) {
  const char* dir = getenv(system::kTempDirectorySetting);
  temp = new XEBUnicodeString(dir != nullptr && dir[0] != '\0' ? dir : "/tmp");
  return S_OK;
}

// The leading slashes: "//" is the root as "/" is.
std::size_t RootLength(std::u16string_view path) {
  std::size_t length = 0;
  while (length < path.size() && path[length] == u'/') ++length;
  return length;
}

bool ComparableForm(std::u16string_view path, std::u16string& form) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (start + 1 < path.size() && path[start] == u'/' && path[start + 1] == u'/') ++start;
  form.assign(path.substr(start));
  return true;
}

bool SameComponent(std::u16string_view a, std::u16string_view b) { return a == b; }

}  // namespace xeb
