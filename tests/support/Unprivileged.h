// Runs a check as an unprivileged user, for what a user may not do and root
// (as which CI runs) may do anyway: in a forked child that drops to the user
// nobody (65534) when the tests run as root, and stays as it is otherwise.
// POSIX only: Windows refuses through attributes that bind everyone.
#pragma once

#if !defined(_WIN32)
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hfs_test {

// Exit code of a child that could not become nobody.
constexpr int kCannotDropPrivileges = 100;

// The exit code of check() run in the child: by convention 0 when all went
// as expected, else the number of the first check that did not. -1 when the
// child could not be made or did not end normally.
template <typename Check>
int RunUnprivileged(Check check) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(kCannotDropPrivileges);
    }
    ::_exit(check());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace hfs_test
#endif
