// Runs a check in a forked child, for what a test must not do to its own
// process: lower its limits, change user, join a mount namespace of its own,
// filter system calls. The check returns the number of the first step that
// failed (0: all passed), which becomes the child's exit code.
#pragma once

#if !defined(_WIN32)
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace hfs_test {

// The unprivileged user and group the checks drop to.
inline constexpr uid_t kNobody = 65534;

// What a child that died by a signal, or could not be forked, gives back.
inline constexpr int kChildCrashed = -1;

// The exit code of check() in a child process, or kChildCrashed.
inline int RunInChild(const std::function<int()>& check) {
  const pid_t child = fork();
  if (child == 0) _exit(check());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return kChildCrashed;
  return WEXITSTATUS(status);
}

// What a child that cannot drop to nobody gives back.
inline constexpr int kCannotDropPrivileges = 100;

// The same as an unprivileged user, for what root (as which CI runs) may do
// anyway: the child drops to nobody when the tests run as root, and stays
// the unprivileged user it is otherwise.
inline int RunAsNobody(const std::function<int()>& check) {
  return RunInChild([&check] {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      return kCannotDropPrivileges;
    }
    return check();
  });
}

}  // namespace hfs_test
#endif
