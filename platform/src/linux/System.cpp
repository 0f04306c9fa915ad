// Environment, local time, random bytes and the library's own folder on
// POSIX.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "RealServices.h"
#include "linux/ScopedFd.h"

namespace xeb {
namespace {

// Fills bytes from /dev/urandom, for kernels without getrandom(2).
bool ReadUrandom(std::uint8_t* bytes, std::size_t count) {
  const posix::ScopedFd random(open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  if (!random.valid()) return false;
  const int fd = random.get();
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = read(fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done == count;
}

}  // namespace

const char* RealEnvironment::GetEnv(const char* name) { return getenv(name); }

bool RealClock::ToLocalTime(std::int64_t seconds, std::tm& local) {
  if (seconds < std::numeric_limits<time_t>::min() ||
      seconds > std::numeric_limits<time_t>::max()) {
    return false;
  }
  const auto when = static_cast<time_t>(seconds);
  // localtime_r need not look at TZ again; tzset makes a changed TZ count.
  tzset();
  return localtime_r(&when, &local) != nullptr;
}

bool RealIdentifiers::RandomBytes(std::uint8_t (&bytes)[16]) {
  std::size_t done = 0;
  while (done < sizeof bytes) {
    const ssize_t got = getrandom(bytes + done, sizeof bytes - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSYS) return ReadUrandom(bytes + done, sizeof bytes - done);
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::string LibraryDirectory() {
  Dl_info info{};
  link_map* map = nullptr;
  // The address of a function of this library names the file it was loaded
  // from. Linked into a program instead, it lies in the program, which the
  // loader names only by argv[0]: the kernel knows its file.
  if (dladdr1(reinterpret_cast<void*>(&LibraryDirectory), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  const bool in_program = map != nullptr && map->l_name != nullptr && map->l_name[0] == '\0';
  const char* const named = in_program ? "/proc/self/exe" : info.dli_fname;
  std::string file = named;
  if (char* resolved = realpath(named, nullptr); resolved != nullptr) {
    file = resolved;
    free(resolved);
  }
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

}  // namespace xeb
