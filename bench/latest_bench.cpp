// The latest versions of a folder as a user asks for them: `halvexfs ls
// --latest DIR` and `halvexfs ls --older DIR` against `halvexfs ls DIR`, as
// whole processes writing to /dev/null, on a folder of 1,000,000 empty files
// (HFS_LATEST_ENTRIES others) in the temporary directory (TMPDIR, else /tmp)
// and on tmpfs (/dev/shm). $HFS_BENCH_BASELINE names another halvexfs whose
// `ls --latest` is timed beside them (baseline), as a build of the code
// before a change. Each round reports the wall time from fork to exit
// and the process's peak resident size (maxrss_KiB); the ratios of both to
// plain ls are printed at the end, medians over the rounds.
//
// The folder: even entries are versioned CAD names, four versions of each
// part (bracket_0000005.prt.1 ... bracket_0000005.prt.4, the extensions prt,
// asm and drw in turn); odd ones the documents of tests/support/ListingNames.h
// (report_0000043.pdf). Before anything is timed each contender is run once
// through a pipe and checked to print what it must: every name for ls, the
// fourth versions and the documents for --latest, the other versions for
// --older. The folders are made before the first round and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "ProcessRun.h"
#include "RatioReporter.h"
#include "support/ListingNames.h"

namespace {

constexpr long kVersions = 4;

std::filesystem::path ExeDir() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

long Entries() {
  const char* given = std::getenv("HFS_LATEST_ENTRIES");
  return given != nullptr && std::atol(given) > 0 ? std::atol(given) : hfs_test::kLargestListing;
}

// Entry i of the folder, and whether --latest prints it.
std::string EntryName(long i, bool* latest) {
  if (i % 2 != 0) {
    *latest = true;
    return hfs_test::ListingEntryName(i);
  }
  static const char* const kCad[] = {"prt", "asm", "drw"};
  const long part = i / (2 * kVersions), version = 1 + (i / 2) % kVersions;
  *latest = version == kVersions;
  char name[64];
  std::snprintf(name, sizeof name, "bracket_%07ld.%s.%ld", part, kCad[part % 3], version);
  return name;
}

struct Folder {
  std::string path, label;
  std::vector<std::string> latest, older;  // sorted
};

std::vector<Folder>& Folders() {
  static std::vector<Folder> folders = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string temp = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    const std::string id = std::to_string(getpid());
    std::vector<Folder> made = {{temp + "/hfs-latest-bench-" + id, "temp", {}, {}},
                                {"/dev/shm/hfs-latest-bench-" + id, "tmpfs", {}, {}}};
    for (Folder& f : made) {
      std::filesystem::create_directories(f.path);
      for (long i = 0; i < Entries(); ++i) {
        bool latest = false;
        const std::string name = EntryName(i, &latest);
        const std::string path = f.path + "/" + name;
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0) {
          std::perror(path.c_str());  // a full file system: no folder to measure
          for (const Folder& g : made) std::filesystem::remove_all(g.path);
          std::exit(1);
        }
        close(fd);
        (latest ? f.latest : f.older).push_back(name);
      }
      std::sort(f.latest.begin(), f.latest.end());
      std::sort(f.older.begin(), f.older.end());
    }
    return made;
  }();
  return folders;
}

std::vector<std::string> Command(const std::string& contender, const Folder& folder) {
  const std::string tool = (ExeDir() / "halvexfs").string();
  if (contender == "ls") return {tool, "ls", folder.path};
  if (contender == "baseline")
    return {std::getenv("HFS_BENCH_BASELINE"), "ls", "--latest", folder.path};
  return {tool, "ls", "--" + contender, folder.path};
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

bool CheckOnce(const std::string& contender, const Folder& folder) {
  const hfs_bench::Outcome shown = hfs_bench::Run(Command(contender, folder), true);
  if (!shown.ok) return false;
  const std::vector<std::string> got = SortedLines(shown.out);
  if (contender == "latest" || contender == "baseline") return got == folder.latest;
  if (contender == "older") return got == folder.older;
  std::vector<std::string> all;
  std::merge(folder.latest.begin(), folder.latest.end(), folder.older.begin(), folder.older.end(),
             std::back_inserter(all));
  return got == all;
}

bool Check(const std::string& contender, const Folder& folder) {
  static std::map<std::string, bool> done;
  const std::string key = contender + "|" + folder.path;
  if (done.count(key) == 0) done[key] = CheckOnce(contender, folder);
  return done[key];
}

std::string Name(const std::string& contender, const Folder& folder) {
  return "ls/" + contender + "/" + folder.label + "/" + std::to_string(Entries());
}

// The peak resident size of each round, by benchmark name.
std::map<std::string, std::vector<long>>& Peaks() {
  static std::map<std::string, std::vector<long>> peaks;
  return peaks;
}

// The fastest round of each, by benchmark name: plain ls has slow rounds
// of its own (the kernel zeroing the pages of its list), which flatter a
// ratio of medians.
std::map<std::string, double>& Fastest() {
  static std::map<std::string, double> fastest;
  return fastest;
}

void BM_Ls(benchmark::State& state, std::string contender, std::size_t folder_index) {
  const Folder& folder = Folders()[folder_index];
  if (!Check(contender, folder)) {
    state.SkipWithError("the contender does not print the names it must");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    const hfs_bench::Launcher::Reply run = hfs_bench::Launcher::Run(Command(contender, folder));
    if (run.ok == 0) {
      state.SkipWithError("the contender failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.maxrss_kib);
    double& fastest = Fastest()[Name(contender, folder)];
    if (fastest == 0 || run.seconds < fastest) fastest = run.seconds;
  }
  Peaks()[Name(contender, folder)].push_back(peak);
  state.counters["maxrss_KiB"] = static_cast<double>(peak);
}

long MedianPeak(const std::string& name) {
  std::vector<long> peaks = Peaks()[name];
  if (peaks.empty()) return 0;
  std::sort(peaks.begin(), peaks.end());
  return peaks[peaks.size() / 2];
}

void PrintPeakRatio(const std::string& subject, const std::string& peer, double target) {
  const long a = MedianPeak(subject), b = MedianPeak(peer);
  if (a <= 0 || b <= 0) return;
  char line[200];
  std::snprintf(line, sizeof line,
                "%-38s / %-28s = %.2f (peak RSS %.1f / %.1f MiB; target: within %.2f)\n",
                subject.c_str(), peer.c_str(), static_cast<double>(a) / static_cast<double>(b),
                static_cast<double>(a) / 1024, static_cast<double>(b) / 1024, target);
  std::cout << line;
}

}  // namespace

int main(int argc, char** argv) {
  hfs_bench::Launcher::Start();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<const char*> contenders = {"latest", "older", "ls"};
  const char* baseline = std::getenv("HFS_BENCH_BASELINE");
  if (baseline != nullptr && *baseline != '\0') contenders.push_back("baseline");
  for (std::size_t i = 0; i < Folders().size(); ++i) {
    for (const char* c : contenders) {
      hfs_bench::RegisterRound(Name(c, Folders()[i]),
                               [c, i](benchmark::State& state) { BM_Ls(state, c, i); });
    }
  }
  hfs_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\nmedian real time, as ratios\n";
  for (const Folder& f : Folders()) {
    reporter.PrintRatio(Name("latest", f), Name("ls", f), 1.05);
    reporter.PrintRatio(Name("older", f), Name("ls", f), 1.05);
    reporter.PrintRatio(Name("baseline", f), Name("ls", f));
  }
  std::cout << "\nfastest round against fastest round\n";
  for (const Folder& f : Folders()) {
    for (const char* c : {"latest", "older", "baseline"}) {
      const double a = Fastest()[Name(c, f)], b = Fastest()[Name("ls", f)];
      if (a <= 0 || b <= 0) continue;
      char line[160];
      std::snprintf(line, sizeof line, "%-38s / %-28s = %.2f\n", Name(c, f).c_str(),
                    Name("ls", f).c_str(), a / b);
      std::cout << line;
    }
  }
  std::cout << "\nmedian peak resident size, as ratios\n";
  for (const Folder& f : Folders()) {
    PrintPeakRatio(Name("latest", f), Name("ls", f), 1.3);
    PrintPeakRatio(Name("older", f), Name("ls", f), 1.3);
    PrintPeakRatio(Name("baseline", f), Name("ls", f), 1.3);
  }
  for (const Folder& f : Folders()) {
    std::error_code ignored;
    std::filesystem::remove_all(f.path, ignored);
  }
  benchmark::Shutdown();
  return 0;
}
