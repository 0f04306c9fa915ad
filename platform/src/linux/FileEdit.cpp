// Whole-file reading and locked replacement on POSIX (FileEdit.h).
#include "FileEdit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "NarrowPath.h"
#include "linux/PosixError.h"
#include "linux/ScopedFd.h"

namespace xeb {
namespace {

// The narrow path, or false when it is empty or holds a NUL.
bool NarrowText(const XEBUnicodeString& path, std::string& narrow) {
  const NarrowPath converted(path);
  if (!converted.ok() || path.GetLengthInChar() == 0) return false;
  narrow = converted.c_str();
  return true;
}

HRESULT ReadAll(int fd, std::string& bytes) {
  std::string read_so_far;
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return posix::LastError();
    if (got == 0) break;
    read_so_far.append(buffer, static_cast<std::size_t>(got));
  }
  bytes = std::move(read_so_far);
  return S_OK;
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

}  // namespace

HRESULT ReadWholeFile(const XEBUnicodeString& path, std::string& bytes) {
  std::string narrow;
  if (!NarrowText(path, narrow)) return E_INVALIDARG;
  const posix::ScopedFd file(open(narrow.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return errno == ENOENT ? XEB_E_FILE_NOT_FOUND : posix::LastError();
  return ReadAll(file.get(), bytes);
}

HRESULT EditFileLocked(const XEBUnicodeString& path,
                       const std::function<HRESULT(std::string& bytes)>& edit) {
  std::string narrow;
  if (!NarrowText(path, narrow)) return E_INVALIDARG;
  const posix::ScopedFd lock(open((narrow + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!lock.valid()) return posix::LastError();
  // flock locks belong to the open file description, so two threads of one
  // process exclude each other as two processes do; the lock goes with the
  // descriptor, also when the process dies.
  while (flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return posix::LastError();
  }

  std::string bytes;
  mode_t mode = 0666;
  bool existed = false;
  {
    const posix::ScopedFd current(open(narrow.c_str(), O_RDONLY | O_CLOEXEC));
    if (current.valid()) {
      struct stat record {};
      if (fstat(current.get(), &record) == 0) mode = record.st_mode & 07777;
      existed = true;
      const HRESULT hr = ReadAll(current.get(), bytes);
      if (FAILED(hr)) return hr;
    } else if (errno != ENOENT) {
      return posix::LastError();
    }
  }
  const HRESULT edited = edit(bytes);
  if (edited != S_OK) return edited;

  const std::string fresh = narrow + ".new";
  const posix::ScopedFd out(open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!out.valid()) return posix::LastError();
  HRESULT hr = WriteAll(out.get(), bytes);
  // The new file keeps the old one's permissions (a shared file stays shared).
  if (SUCCEEDED(hr) && existed && fchmod(out.get(), mode) != 0) hr = posix::LastError();
  if (SUCCEEDED(hr) && fsync(out.get()) != 0) hr = posix::LastError();
  if (SUCCEEDED(hr) && rename(fresh.c_str(), narrow.c_str()) != 0) hr = posix::LastError();
  if (FAILED(hr)) unlink(fresh.c_str());
  return hr;
}

}  // namespace xeb
