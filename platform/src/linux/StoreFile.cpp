// The preference store's file on POSIX.
#include "StoreFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "linux/ScopedFd.h"

namespace xeb::store {
namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// Puts the folder entry of a finished rename or link on disk too.
void SyncParent(const std::string& path) {
  // "dir/a" gives "dir", "/a" gives "/", and a bare "a" gives ".", since an empty name could not
  // be opened.
  const std::size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const posix::ScopedFd folder(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Best effort: the new name is already in place, so a failed open or fsync goes unreported.
  if (folder.valid()) fsync(folder.get());
}

}  // namespace

FileFacts Inspect(const std::string& path, std::size_t head_size) {
  FileFacts facts;
  struct stat record {};
  if (lstat(path.c_str(), &record) != 0) {
    if (errno == ENOENT) {
      facts.kind = FileKind::kMissing;
    } else {
      facts.error = ErrorText(errno);
    }
    return facts;
  }
  if (S_ISLNK(record.st_mode)) {
    facts.kind = FileKind::kLink;
    return facts;
  }
  if (S_ISDIR(record.st_mode)) {
    facts.kind = FileKind::kFolder;
    return facts;
  }
  if (!S_ISREG(record.st_mode)) {
    facts.kind = FileKind::kOther;
    return facts;
  }
  // The path may have been swapped since lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps
  // the open from waiting on a FIFO without a writer.
  const posix::ScopedFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  const int fd = file.get();
  if (fd < 0) {
    facts.error = ErrorText(errno);
    return facts;
  }
  // Asks the open descriptor, not the path, so type and size belong to the very file read below.
  if (fstat(fd, &record) != 0 || !S_ISREG(record.st_mode)) {
    facts.error = "changed while it was looked at";
    return facts;
  }
  facts.size = static_cast<std::uint64_t>(record.st_size);
  facts.head.resize(head_size);
  std::size_t done = 0;
  while (done < head_size) {
    const ssize_t got = read(fd, facts.head.data() + done, head_size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      facts.error = ErrorText(errno);
      return facts;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  // With head_size 16 and a 10-byte file, a read returns 0 once 10 bytes are in, and head shrinks
  // to 10.
  facts.head.resize(done);
  // Set last, so a failed open or read leaves kind at its default with error filled in.
  facts.kind = FileKind::kRegular;
  return facts;
}

// Gives temp's file the name path without replacing what is there. On false, taken tells an
// existing path apart from other failures, which alone fill why.
bool Publish(const std::string& temp, const std::string& path, bool& taken, std::string& why) {
  taken = false;
  int result = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without an exclusive rename: a hard link fails the same
    // way when path exists.
    result = link(temp.c_str(), path.c_str());
    if (result == 0) unlink(temp.c_str());
  }
  if (result != 0) {
    if (errno == EEXIST) {
      taken = true;
    } else {
      why = ErrorText(errno);
    }
    return false;
  }
  SyncParent(path);
  return true;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

}  // namespace xeb::store
