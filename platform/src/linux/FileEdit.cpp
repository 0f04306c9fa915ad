// Whole-file reading and locked replacement on POSIX (FileEdit.h).
//
// Every open that may meet something other than a regular file is made with
// O_NONBLOCK and O_NOCTTY, then the descriptor is checked with fstat before
// a byte is read: a FIFO opened for reading without O_NONBLOCK waits for a
// writer for ever, and a terminal would become the controlling one. Files
// that are made (the lock, the new file) are made with O_NOFOLLOW, the new
// one with O_EXCL under a fresh random name, so a link planted at either
// name is never written through.
#include "FileEdit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "NarrowPath.h"
#include "RealServices.h"
#include "linux/PosixError.h"
#include "linux/ScopedFd.h"
#include "platform/XEBFileEditSeam.h"

namespace xeb {
namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// The narrow path, or false when it is empty or holds a NUL.
bool NarrowText(const XEBUnicodeString& path, std::string& narrow) {
  const NarrowPath converted(path);
  if (!converted.ok() || path.GetLengthInChar() == 0) return false;
  narrow = converted.c_str();
  return true;
}

// What a file of this type is, for a refusal; empty for a regular file.
std::string NotRegular(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return {};
    case S_IFIFO:
      return "is a FIFO, not a regular file";
    case S_IFCHR:
      return "is a character device, not a regular file";
    case S_IFBLK:
      return "is a block device, not a regular file";
    case S_IFSOCK:
      return "is a socket, not a regular file";
    case S_IFDIR:
      return "is a folder, not a regular file";
    case S_IFLNK:
      return "is a symbolic link, not a regular file";
    default:
      return "is not a regular file";
  }
}

std::string TooLarge(std::size_t limit) {
  return "is larger than " + std::to_string(limit) + " bytes, more than such a file ever holds";
}

// Reads a descriptor already checked to be a regular file, up to limit bytes.
HRESULT ReadChecked(int fd, const struct stat& record, std::size_t limit, std::string& bytes,
                    std::string& why) {
  if (static_cast<std::uint64_t>(record.st_size) > limit) {
    why = TooLarge(limit);
    return XEB_E_FILE_TOO_LARGE;
  }
  std::string read_so_far;
  read_so_far.reserve(static_cast<std::size_t>(record.st_size));
  char buffer[8192];
  // The file may grow while it is read: one byte past the limit is enough to
  // know.
  while (read_so_far.size() <= limit) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = "cannot be read";
      return posix::LastError();
    }
    if (got == 0) break;
    read_so_far.append(buffer, static_cast<std::size_t>(got));
  }
  if (read_so_far.size() > limit) {
    why = TooLarge(limit);
    return XEB_E_FILE_TOO_LARGE;
  }
  bytes = std::move(read_so_far);
  return S_OK;
}

// Opens path with flags (kReadFlags and more), checks that it is a regular
// file and reads it. XEB_E_FILE_NOT_FOUND when nothing is there.
HRESULT OpenAndRead(const std::string& path, int flags, std::size_t limit, std::string& bytes,
                    struct stat& record, std::string& why) {
  const posix::ScopedFd file(open(path.c_str(), flags));
  if (!file.valid()) {
    if (errno == ENOENT) return XEB_E_FILE_NOT_FOUND;
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
      why = NotRegular(S_IFLNK);
      return XEB_E_BAD_FILE_TYPE;
    }
    why = "cannot be opened";
    return posix::LastError();
  }
  if (fstat(file.get(), &record) != 0) {
    why = "cannot be looked at";
    return posix::LastError();
  }
  why = NotRegular(record.st_mode);
  if (!why.empty()) return XEB_E_BAD_FILE_TYPE;
  return ReadChecked(file.get(), record, limit, bytes, why);
}

HRESULT WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return posix::LastError();
    done += static_cast<std::size_t>(put);
  }
  return S_OK;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool CannotWriteFolder(int error) { return error == EACCES || error == EPERM || error == EROFS; }

std::string FolderRefusal(const std::string& folder) {
  return "cannot be replaced: its folder '" + folder +
         "' does not let a file be made in it (a new file is made there and renamed over it)";
}

// The file an edit of path works on: path itself, or the file a link there
// names (resolved once, whole).
HRESULT EditTarget(const std::string& path, std::string& target, std::string& why) {
  struct stat record {};
  if (lstat(path.c_str(), &record) != 0) {
    if (errno != ENOENT) {
      why = "cannot be looked at";
      return posix::LastError();
    }
    target = path;
    return S_OK;
  }
  if (!S_ISLNK(record.st_mode)) {
    target = path;
    return S_OK;
  }
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) {
    const int error = errno;
    why = error == ENOENT ? "is a symbolic link to a file that does not exist"
                          : "is a symbolic link that cannot be followed";
    return error == ENOENT ? XEB_E_FILE_NOT_FOUND : ResultFromErrno(error);
  }
  target = resolved;
  return S_OK;
}

// Makes a new file beside target under a fresh name, as mkstemp does, but
// with the usual permissions (the umask's), which fchmod then adjusts.
HRESULT MakeNewFile(const std::string& target, posix::ScopedFd& out, std::string& fresh,
                    std::string& why) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    if (!FreshNameSuffix(suffix)) {
      why = "cannot be replaced: no random name for its new file";
      return E_FAIL;
    }
    fresh = target + ".new-" + suffix;
    out.reset(open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.valid()) return S_OK;
    if (errno == EEXIST || errno == EINTR) continue;
    const int error = errno;
    why = CannotWriteFolder(error) ? FolderRefusal(FolderOf(target))
                                   : "cannot be replaced: its new file cannot be made";
    return ResultFromErrno(error);
  }
  why = "cannot be replaced: no free name for its new file";
  return XEB_E_ALREADY_EXISTS;
}

}  // namespace

HRESULT RealFileEdit::FlushFile(NativeFile file, const XEBUnicodeString&) {
  while (fsync(static_cast<int>(file)) != 0) {
    if (errno != EINTR) return posix::LastError();
  }
  return S_OK;
}

HRESULT RealFileEdit::ReplaceFile(const XEBUnicodeString& fresh, const XEBUnicodeString& target) {
  std::string from, to;
  if (!NarrowText(fresh, from) || !NarrowText(target, to)) return E_INVALIDARG;
  if (rename(from.c_str(), to.c_str()) != 0) return posix::LastError();
  // The rename itself reaches the disk with the folder; a failure here
  // leaves the new file in place all the same, so it is not an error.
  const posix::ScopedFd folder(open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) fsync(folder.get());
  return S_OK;
}

HRESULT ReadWholeFile(const XEBUnicodeString& path, std::size_t limit, std::string& bytes,
                      std::string& why) {
  std::string narrow;
  if (!NarrowText(path, narrow)) {
    why = "is not a path the system can be given";
    return E_INVALIDARG;
  }
  struct stat record {};
  return OpenAndRead(narrow, kReadFlags, limit, bytes, record, why);
}

HRESULT EditFileLocked(const XEBUnicodeString& path, std::size_t limit,
                       const std::function<HRESULT(std::string& bytes)>& edit, std::string& why) {
  std::string narrow;
  if (!NarrowText(path, narrow)) {
    why = "is not a path the system can be given";
    return E_INVALIDARG;
  }
  std::string target;
  HRESULT hr = EditTarget(narrow, target, why);
  if (FAILED(hr)) return hr;

  const std::string lock_path = target + ".lock";
  const posix::ScopedFd lock(open(
      lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  if (!lock.valid()) {
    const int error = errno;
    if (error == ELOOP) {
      why = "cannot be locked: its lock '" + lock_path +
            "' is a symbolic link, and a lock is never opened through one";
      return XEB_E_BAD_FILE_TYPE;
    }
    why = CannotWriteFolder(error)
              ? FolderRefusal(FolderOf(target))
              : "cannot be locked: its lock '" + lock_path + "' cannot be opened";
    return ResultFromErrno(error);
  }
  struct stat lock_record {};
  if (fstat(lock.get(), &lock_record) != 0 || !S_ISREG(lock_record.st_mode)) {
    why = "cannot be locked: its lock '" + lock_path + "' " + NotRegular(lock_record.st_mode);
    return XEB_E_BAD_FILE_TYPE;
  }
  // flock locks belong to the open file description, so two threads of one
  // process exclude each other as two processes do; the lock goes with the
  // descriptor, also when the process dies.
  while (flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      why = "cannot be locked";
      return posix::LastError();
    }
  }

  std::string bytes;
  struct stat record {};
  // The target was resolved already: a link that appears there now is
  // refused, not followed.
  hr = OpenAndRead(target, kReadFlags | O_NOFOLLOW, limit, bytes, record, why);
  const bool existed = hr != XEB_E_FILE_NOT_FOUND;
  if (FAILED(hr) && existed) return hr;
  const HRESULT edited = edit(bytes);
  if (edited != S_OK) return edited;

  posix::ScopedFd out;
  std::string fresh;
  hr = MakeNewFile(target, out, fresh, why);
  if (FAILED(hr)) return hr;
  hr = WriteAll(out.get(), bytes);
  if (FAILED(hr)) why = "cannot be replaced: its new file '" + fresh + "' cannot be written";
  // The new file keeps the old one's permissions (a private file stays
  // private, a shared one shared).
  if (SUCCEEDED(hr) && existed && fchmod(out.get(), record.st_mode & 07777) != 0) {
    hr = posix::LastError();
    why = "cannot be replaced: its permissions cannot be given to the new file";
  }
  FileEdit& steps = Current<FileEdit>();
  const XEBUnicodeString fresh_text(fresh.c_str());
  if (SUCCEEDED(hr)) {
    hr = steps.FlushFile(out.get(), fresh_text);
    if (FAILED(hr)) why = "cannot be replaced: its new file cannot be flushed to the disk";
  }
  if (SUCCEEDED(hr)) {
    hr = steps.ReplaceFile(fresh_text, XEBUnicodeString(target.c_str()));
    if (FAILED(hr)) why = "cannot be replaced by its new file";
  }
  if (FAILED(hr)) unlink(fresh.c_str());
  return hr;
}

}  // namespace xeb
