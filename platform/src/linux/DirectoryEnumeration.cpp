// Folder enumeration on Linux: getdents64(2) into a large buffer, so a folder
// of a million entries costs a few hundred system calls, and the names are
// copied straight from that buffer into the caller's, or read where they lie.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "RealServices.h"
#include "linux/PosixError.h"
#include "linux/ScopedFd.h"

namespace xeb {
namespace {

// The heap record behind XEBDirectory::impl.
struct Enumeration {
  static constexpr std::size_t kBufferSize = 64 * 1024;

  int fd = -1;
  std::size_t next = 0;    // offset of the next entry in buffer
  std::size_t filled = 0;  // bytes of buffer that the last read filled
  bool at_end = false;
  alignas(dirent64) char buffer[kBufferSize];  // records as struct dirent64
};

}  // namespace

HRESULT RealFileSystem::OpenDirectory(const char* path, XEBDirectory& dir) {
  posix::ScopedFd fd(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return posix::LastError();
  auto* state = new (std::nothrow) Enumeration;
  if (state == nullptr) return E_OUTOFMEMORY;
  // Closed by hand in CloseDirectory, which reports what close() says.
  state->fd = fd.release();
  dir.impl = state;
  return S_OK;
}

namespace {

// The next record of the buffer, reading the folder on when it is used up;
// null at the end (end set) or on failure (result set).
const dirent64* NextRecord(Enumeration& state, int& end, HRESULT& result) {
  if (state.next >= state.filled) {
    if (state.at_end) {
      end = 1;
      return nullptr;
    }
    const ssize_t got = getdents64(state.fd, state.buffer, sizeof state.buffer);
    if (got < 0) {
      result = posix::LastError();
      return nullptr;
    }
    if (got == 0) {
      state.at_end = true;
      end = 1;
      return nullptr;
    }
    state.next = 0;
    state.filled = static_cast<std::size_t>(got);
  }
  const auto* entry = reinterpret_cast<const dirent64*>(state.buffer + state.next);
  state.next += entry->d_reclen;
  return entry;
}

}  // namespace

// The name stays in the record it came in: a listing decodes it from there.
// The caller's size still bounds it, so both reads refuse the same names.
HRESULT RealFileSystem::ReadDirectoryName(XEBDirectory& dir, char* buffer, std::size_t size,
                                          int& end, std::size_t& length, const char*& name) {
  length = 0;
  name = buffer;
  auto* state = static_cast<Enumeration*>(dir.impl);
  if (state == nullptr) return E_INVALIDARG;
  HRESULT result = S_OK;
  const dirent64* entry = NextRecord(*state, end, result);
  if (entry == nullptr) return result;
  const std::size_t name_length = std::strlen(entry->d_name);
  if (name_length >= size) return XEB_E_INSUFFICIENT_BUFFER;
  name = entry->d_name;
  length = name_length;
  return S_OK;
}

HRESULT RealFileSystem::ReadDirectoryEntry(XEBDirectory& dir, char* buffer, std::size_t size,
                                           int& end, std::size_t& length) {
  const char* name = buffer;
  const HRESULT read = ReadDirectoryName(dir, buffer, size, end, length, name);
  if (name != buffer) std::memcpy(buffer, name, length + 1);
  return read;
}

HRESULT RealFileSystem::CloseDirectory(XEBDirectory& dir) {
  auto* state = static_cast<Enumeration*>(dir.impl);
  if (state == nullptr) return E_INVALIDARG;
  const int closed = close(state->fd);
  delete state;
  dir.impl = nullptr;
  return closed == 0 ? S_OK : posix::LastError();
}

}  // namespace xeb
