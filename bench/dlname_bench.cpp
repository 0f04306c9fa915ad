// The DLName translations against what they cost at the least: finding the
// DLName of a folder among 10, 100 and 1,000 registered names against as many
// raw stat calls on the names' real folders (the walk resolves each name,
// and resolving asks the file system once), and resolving a file path
// against one raw stat of its real path plus a string join. A raw statx as
// the platform's status makes it is measured too, to tell apart what the
// status call costs from what the translation does.
//
// The folders are made under $HFS_BENCH_DIR (default: a fresh folder in
// TMPDIR or /tmp) and removed at the end. The registry is a fresh one of the
// platform's, installed through the seam, so the definitions file of the
// user running the benchmark plays no part.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "RatioReporter.h"
#include "platform/XEBDLNameSeam.h"
#include "platform/XEBFileSystem.h"

namespace {

constexpr int kMostNames = 1000;

struct Fixture {
  std::filesystem::path root;
  std::vector<std::string> folders;  // folders[i] is the folder of D<i>
  std::unique_ptr<xeb::LocalDLNameRegistry> registry;
  std::unique_ptr<xeb::ScopedService<xeb::DLNameRegistry>> installed;
  int registered = 0;
};

Fixture& TheFixture() {
  static Fixture fixture = [] {
    Fixture f;
    const char* dir = std::getenv("HFS_BENCH_DIR");
    const char* tmp = std::getenv("TMPDIR");
    std::string base = dir != nullptr && *dir != '\0'   ? dir
                       : tmp != nullptr && *tmp != '\0' ? tmp
                                                        : "/tmp";
    f.root = std::filesystem::path(base) / ("dlname-bench-" + std::to_string(getpid()));
    for (int i = 0; i < kMostNames; ++i) {
      const std::filesystem::path folder = f.root / "work" / ("folder" + std::to_string(i));
      std::filesystem::create_directories(folder / "plans");
      f.folders.push_back(folder.string());
    }
    std::ofstream(f.root / "work" / "folder0" / "plans" / "plan.txt") << "plan";
    return f;
  }();
  return fixture;
}

// A fresh registry holding D0 .. D<count - 1>, installed.
Fixture& Registered(int count) {
  Fixture& f = TheFixture();
  if (f.registered != count) {
    f.installed.reset();
    f.registry = std::make_unique<xeb::LocalDLNameRegistry>(XEBUnicodeString());
    for (int i = 0; i < count; ++i) {
      const std::string name = std::string("D").append(std::to_string(i));
      f.registry->SetDLName(XEBUnicodeString(name.c_str()), XEBUnicodeString(f.folders[i].c_str()));
    }
    f.installed = std::make_unique<xeb::ScopedService<xeb::DLNameRegistry>>(*f.registry);
    f.registered = count;
  }
  return f;
}

// The user and system time of this thread from construction to Report,
// per name of every iteration, as counters.
class ThreadTimes {
 public:
  ThreadTimes() : start_(Now()) {}
  void Report(benchmark::State& state, int names) const {
    const Times end = Now();
    const double per = 1.0 / (static_cast<double>(state.iterations()) * names);
    state.counters["user_ns"] = (end.user - start_.user) * per;
    state.counters["sys_ns"] = (end.sys - start_.sys) * per;
  }

 private:
  struct Times {
    double user, sys;  // nanoseconds
  };
  static Times Now() {
    struct rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    auto ns = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_usec) * 1e3;
    };
    return {ns(usage.ru_utime), ns(usage.ru_stime)};
  }
  Times start_;
};

// The folder of the last name: the walk resolves every name before it finds
// it.
void BM_GetExistingDLNameforFilePath(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Fixture& f = Registered(count);
  XEBUnicodeString path(f.folders[static_cast<std::size_t>(count - 1)].c_str());
  const ThreadTimes times;
  for (auto _ : state) {
    XEBUnicodeString dlname;
    const HRESULT hr = HalvexMorlaDLNameServices::GetExistingDLNameforFilePath(path, dlname);
    if (hr != S_OK || dlname.GetLengthInChar() == 0) state.SkipWithError("not found");
    benchmark::DoNotOptimize(dlname);
  }
  times.Report(state, count);
}
BENCHMARK(BM_GetExistingDLNameforFilePath)->Arg(10)->Arg(100)->Arg(1000);

void BM_RawStatOfEachFolder(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Fixture& f = TheFixture();
  const ThreadTimes times;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      struct stat record {};
      benchmark::DoNotOptimize(::stat(f.folders[static_cast<std::size_t>(i)].c_str(), &record));
    }
  }
  times.Report(state, count);
}
BENCHMARK(BM_RawStatOfEachFolder)->Arg(10)->Arg(100)->Arg(1000);

// The platform's status of each folder's real path: the status call the
// lookup keeps, with what the platform does around the system call.
void BM_PlatformStatOfEachFolder(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Fixture& f = TheFixture();
  std::vector<XEBUnicodeString> paths;
  for (int i = 0; i < count; ++i)
    paths.emplace_back(f.folders[static_cast<std::size_t>(i)].c_str());
  for (XEBUnicodeString& path : paths) {
    struct stat record {};
    if (XEBFileStat(&path, &record, 1) != S_OK) state.SkipWithError("no status");
  }
  const ThreadTimes times;
  for (auto _ : state) {
    for (XEBUnicodeString& path : paths) {
      struct stat record {};
      benchmark::DoNotOptimize(XEBFileStat(&path, &record, 1));
    }
  }
  times.Report(state, count);
}
BENCHMARK(BM_PlatformStatOfEachFolder)->Arg(10)->Arg(100)->Arg(1000);

// The call the platform's status makes (statx with the birth time, which
// st_ctime carries), to tell its cost apart from the translation's.
void BM_RawStatxOfEachFolder(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Fixture& f = TheFixture();
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      struct statx record {};
      benchmark::DoNotOptimize(statx(AT_FDCWD, f.folders[static_cast<std::size_t>(i)].c_str(), 0,
                                     STATX_BASIC_STATS | STATX_BTIME, &record));
    }
  }
}
BENCHMARK(BM_RawStatxOfEachFolder)->Arg(10)->Arg(100)->Arg(1000);

void BM_GetRealPathfromDLName(benchmark::State& state) {
  Registered(100);
  XEBUnicodeString path("D0/plans/plan.txt");
  for (auto _ : state) {
    XEBUnicodeString real;
    const HRESULT hr = HalvexMorlaDLNameServices::GetRealPathfromDLName(path, real);
    if (hr != S_OK || real.GetLengthInChar() == 0) state.SkipWithError("not resolved");
    benchmark::DoNotOptimize(real);
  }
}
BENCHMARK(BM_GetRealPathfromDLName);

// What a caller who knew the folder would do: join and stat.
void BM_RawStatPlusJoin(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string folder = f.folders[0];
  const std::string rest = "plans/plan.txt";
  for (auto _ : state) {
    std::string real;
    real.reserve(folder.size() + 1 + rest.size());
    real.append(folder).append(1, '/').append(rest);
    struct stat record {};
    benchmark::DoNotOptimize(::stat(real.c_str(), &record));
    benchmark::DoNotOptimize(real);
  }
}
BENCHMARK(BM_RawStatPlusJoin);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheFixture();  // the folders are made before any timing
  hfs_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\nmedian real time, as ratios\n";
  for (const char* count : {"10", "100", "1000"}) {
    reporter.PrintRatio(std::string("BM_GetExistingDLNameforFilePath/") + count,
                        std::string("BM_RawStatOfEachFolder/") + count, 1.25);
  }
  for (const char* count : {"10", "100", "1000"}) {
    reporter.PrintRatio(std::string("BM_RawStatxOfEachFolder/") + count,
                        std::string("BM_RawStatOfEachFolder/") + count);
  }
  for (const char* count : {"10", "100", "1000"}) {
    reporter.PrintRatio(std::string("BM_PlatformStatOfEachFolder/") + count,
                        std::string("BM_RawStatOfEachFolder/") + count);
  }
  reporter.PrintRatio("BM_GetRealPathfromDLName", "BM_RawStatPlusJoin", 1.5);
  Fixture& f = TheFixture();
  f.installed.reset();
  std::error_code ignored;
  std::filesystem::remove_all(f.root, ignored);
  benchmark::Shutdown();
  return 0;
}
