// Start-up of halvexfs as a whole process, beside the coreutils command a
// user would run for the same answer:
//   stat/halvexfs       halvexfs stat FILE      stat/coreutils       stat FILE
//   join/halvexfs       halvexfs path join a b  join/coreutils       realpath -m a/b
//   floor/c++           startup_floor a b: a C++ program linked as halvexfs
//                       is that prints a/b and does nothing else
//   floor/c++stdio      startup_floor_stdio a b: the same printing through
//                       the C library, without iostreams
//   floor/true          an empty process
// Each contender is first run once with its output captured and checked (the
// file's size, the joined path), then timed by wall clock from fork to exit,
// its output sent to /dev/null. The halvexfs beside this program is the one
// timed, or the one $HFS_BENCH_HALVEXFS names; $HFS_BENCH_BASELINE names
// another to time beside it (baseline/stat, baseline/join), as a build of the
// code before a change. FILE is a file of 1,234 bytes made in the temporary
// directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessRun.h"
#include "RatioReporter.h"

namespace {

std::filesystem::path ExeDir() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string MakeFile() {
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ignored) /
                                       ("hfs-startup-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder, ignored);
  const std::string file = (folder / "plan.txt").string();
  std::ofstream(file) << std::string(1234, 'x');
  return file;
}

// Runs the command once and checks its output holds what it must answer;
// then times it.
void BM_Start(benchmark::State& state, std::vector<std::string> command, std::string answer) {
  const hfs_bench::Outcome shown = hfs_bench::Run(command, true);
  if (!shown.ok || shown.out.find(answer) == std::string::npos) {
    state.SkipWithError(("unexpected output: " + shown.out).c_str());
    return;
  }
  for (auto _ : state) {
    const hfs_bench::Launcher::Reply run = hfs_bench::Launcher::Run(command);
    if (run.ok == 0) {
      state.SkipWithError("the process failed");
      return;
    }
    state.SetIterationTime(run.seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  hfs_bench::Launcher::Start();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string file = MakeFile();
  const std::string named = Env("HFS_BENCH_HALVEXFS");
  const std::string tool = named.empty() ? (ExeDir() / "halvexfs").string() : named;
  const std::string baseline = Env("HFS_BENCH_BASELINE");
  struct Contender {
    const char* name;
    std::vector<std::string> command;
    std::string answer;
  };
  std::vector<Contender> contenders = {
      {"stat/halvexfs", {tool, "stat", file}, file},
      {"stat/coreutils", {"stat", file}, "1234"},
      {"join/halvexfs", {tool, "path", "join", "a", "b"}, "a/b"},
      {"join/coreutils", {"realpath", "-m", "a/b"}, "/a/b"},
      {"floor/c++", {(ExeDir() / "startup_floor").string(), "a", "b"}, "a/b"},
      {"floor/c++stdio", {(ExeDir() / "startup_floor_stdio").string(), "a", "b"}, "a/b"},
      {"floor/true", {"true"}, ""},
  };
  if (!baseline.empty()) {
    contenders.push_back({"baseline/stat", {baseline, "stat", file}, file});
    contenders.push_back({"baseline/join", {baseline, "path", "join", "a", "b"}, "a/b"});
  }
  for (const Contender& c : contenders) {
    benchmark::RegisterBenchmark(c.name, BM_Start, c.command, c.answer)
        ->UseManualTime()
        ->Iterations(200)
        ->Unit(benchmark::kMicrosecond);
  }
  hfs_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("stat/halvexfs", "stat/coreutils", 1.25);
  reporter.PrintRatio("join/halvexfs", "join/coreutils", 1.25);
  reporter.PrintRatio("floor/c++", "join/coreutils");
  reporter.PrintRatio("floor/c++stdio", "join/coreutils");
  reporter.PrintRatio("join/halvexfs", "floor/c++");
  reporter.PrintRatio("baseline/stat", "stat/coreutils");
  reporter.PrintRatio("baseline/join", "join/coreutils");
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ignored);
  return 0;
}
