// Running whole processes for the process benchmarks: once with the output
// captured, to check what a contender answers, and then timed from fork to
// exit by a launcher forked while the benchmark program is still small.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace hfs_bench {

// Registers fn as the benchmark name, timed by hand in milliseconds, one
// round (one process) per repetition.
template <typename Fn>
void RegisterRound(const std::string& name, Fn fn) {
  benchmark::RegisterBenchmark(name.c_str(), fn)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

struct Outcome {
  bool ok = false;
  long maxrss_kib = 0;
  std::string out;
};

// Runs argv to its end, its output captured or sent to /dev/null.
inline Outcome Run(const std::vector<std::string>& argv, bool capture) {
  Outcome outcome;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipe_fds[2] = {-1, -1};
  if (capture) {
    if (pipe(pipe_fds) != 0) return outcome;
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) {
    close(pipe_fds[1]);
    if (spawned == 0) {
      char chunk[65536];
      for (ssize_t got; (got = read(pipe_fds[0], chunk, sizeof chunk)) > 0;) {
        outcome.out.append(chunk, static_cast<std::size_t>(got));
      }
    }
    close(pipe_fds[0]);
  }
  if (spawned != 0) return outcome;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return outcome;
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.maxrss_kib = usage.ru_maxrss;
  return outcome;
}

// Runs the timed fresh processes. A process's peak resident size (ru_maxrss)
// starts from that of the process it was forked from, which for this program
// grows to hundreds of megabytes; so the timed children are forked from this
// launcher, itself forked at the start of main while the program is small. It
// times each child from fork to exit and reports its peak.
class Launcher {
 public:
  static void Start() {
    int requests[2], replies[2];
    if (pipe(requests) != 0 || pipe(replies) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
      close(requests[1]);
      close(replies[0]);
      Serve(requests[0], replies[1]);
      _exit(0);
    }
    close(requests[0]);
    close(replies[1]);
    to_ = requests[1];
    from_ = replies[0];
  }

  struct Reply {
    int ok;
    double seconds;
    long maxrss_kib;
  };

  static Reply Run(const std::vector<std::string>& argv) {
    Reply reply{0, 0, 0};
    std::string request;
    for (const std::string& a : argv) request.append(a).push_back('\0');
    const std::uint32_t size = static_cast<std::uint32_t>(request.size());
    if (!WriteAll(to_, &size, sizeof size) || !WriteAll(to_, request.data(), size) ||
        !ReadAll(from_, &reply, sizeof reply)) {
      reply.ok = 0;
    }
    return reply;
  }

 private:
  static bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = write(fd, p, size);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  static bool ReadAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
      const ssize_t n = read(fd, p, size);
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  static void Serve(int in, int out) {
    for (;;) {
      std::uint32_t size = 0;
      if (!ReadAll(in, &size, sizeof size)) return;
      std::string request(size, '\0');
      if (!ReadAll(in, request.data(), size)) return;
      std::vector<char*> args;
      for (std::size_t at = 0; at < request.size(); at = request.find('\0', at) + 1) {
        args.push_back(request.data() + at);
      }
      args.push_back(nullptr);
      Reply reply{0, 0, 0};
      const auto started = std::chrono::steady_clock::now();
      const pid_t child = fork();
      if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(args[0], args.data());
        _exit(127);
      }
      int status = 0;
      rusage usage{};
      if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        reply.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        reply.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        reply.maxrss_kib = usage.ru_maxrss;
      }
      if (!WriteAll(out, &reply, sizeof reply)) return;
    }
  }

  static inline int to_ = -1;
  static inline int from_ = -1;
};

}  // namespace hfs_bench
