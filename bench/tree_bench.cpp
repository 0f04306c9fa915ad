// A recursive listing as a user runs it: `halvexfs ls -R DIR` against
// `find DIR`, and `halvexfs ls -R -l DIR` against
// `find DIR -printf '%y %s %T@ %p\n'`, as whole processes writing to
// /dev/null, on a tree of 200,000 entries (1,000,000 too with
// HFS_TREE_LARGE=1) in the temporary directory (TMPDIR, else /tmp) and on
// tmpfs (/dev/shm). The trees are made before any timing and removed at the
// end; each contender is checked once, through a pipe, to print the tree's
// entries (the same paths, or as many records) before it is timed.
//
// The tree: 20 folders of 100 folders each, the files spread evenly over the
// 2,000 folders below (names of tests/support/ListingNames.h's kind).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "ProcessRun.h"
#include "RatioReporter.h"

namespace {

constexpr long kTop = 20, kMiddle = 100;

std::filesystem::path ExeDir() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

std::string Halvexfs() { return (ExeDir() / "halvexfs").string(); }

struct Tree {
  std::string root, label;
  long entries;
};

// Makes a tree of about entries entries under root.
void MakeTree(const Tree& tree) {
  const long folders = kTop * kMiddle;
  const long files_each = std::max(1L, (tree.entries - folders - kTop) / folders);
  std::filesystem::create_directories(tree.root);
  for (long t = 0; t < kTop; ++t) {
    for (long m = 0; m < kMiddle; ++m) {
      const std::string folder =
          tree.root + "/project" + std::to_string(t) + "/assembly" + std::to_string(m);
      std::filesystem::create_directories(folder);
      for (long f = 0; f < files_each; ++f) {
        const std::string name =
            f % 2 == 0 ? "bracket_" + std::to_string(f) + ".prt." + std::to_string(1 + f % 9)
                       : "report_" + std::to_string(f) + ".pdf";
        const int fd = open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd >= 0) close(fd);
      }
    }
  }
}

std::vector<Tree>& Trees() {
  static std::vector<Tree> trees = [] {
    std::vector<Tree> made;
    const char* tmp = std::getenv("TMPDIR");
    const std::string temp = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    const std::string id = std::to_string(getpid());
    std::vector<long> sizes = {200000};
    if (const char* large = std::getenv("HFS_TREE_LARGE"); large != nullptr && *large == '1') {
      sizes.push_back(1000000);
    }
    for (const long n : sizes) {
      made.push_back({temp + "/hfs-tree-bench-" + id + "-" + std::to_string(n), "temp", n});
      made.push_back({"/dev/shm/hfs-tree-bench-" + id + "-" + std::to_string(n), "tmpfs", n});
    }
    for (const Tree& t : made) MakeTree(t);
    return made;
  }();
  return trees;
}

// The seconds argv took from spawn to exit, its output sent to /dev/null;
// negative on failure.
double Timed(const std::vector<std::string>& argv) {
  const auto start = std::chrono::steady_clock::now();
  if (!hfs_bench::Run(argv, false).ok) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> Command(const std::string& contender, const std::string& root) {
  if (contender == "halvexfs-ls-R") return {Halvexfs(), "ls", "-R", root};
  if (contender == "halvexfs-ls-R-l") return {Halvexfs(), "ls", "-R", "-l", root};
  if (contender == "find") return {"find", root};
  return {"find", root, "-printf", "%y %s %T@ %p\\n"};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Whether contender prints every entry of the tree: the same paths as find
// (relative to the root) for the plain listings, as many records for the
// long ones (the header line of ls -l aside).
bool Check(const std::string& contender, const Tree& tree) {
  static std::map<std::string, bool> done;
  const std::string key = contender + "|" + tree.root;
  if (done.count(key) != 0) return done[key];
  const hfs_bench::Outcome out = hfs_bench::Run(Command(contender, tree.root), true);
  const hfs_bench::Outcome found = hfs_bench::Run({"find", tree.root, "-mindepth", "1"}, true);
  bool same = out.ok && found.ok;
  std::vector<std::string> expected = Lines(found.out);
  for (std::string& p : expected) p.erase(0, tree.root.size() + 1);
  std::vector<std::string> got = Lines(out.out);
  if (contender == "halvexfs-ls-R") {
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    same = same && got == expected;
  } else {
    // ls -l prints a header line; find names the root too.
    same = same && got.size() == expected.size() + 1;
  }
  return done[key] = same;
}

void BM_Process(benchmark::State& state, std::string contender, std::size_t tree_index) {
  const Tree& tree = Trees()[tree_index];
  if (!Check(contender, tree)) {
    state.SkipWithError("the contender does not print the tree's entries");
    return;
  }
  for (auto _ : state) {
    const double seconds = Timed(Command(contender, tree.root));
    if (seconds < 0) {
      state.SkipWithError("the contender failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["entries"] = static_cast<double>(tree.entries);
}

std::string Name(const std::string& contender, const Tree& tree) {
  return "tree/" + contender + "/" + tree.label + "/" + std::to_string(tree.entries);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* const kContenders[] = {"halvexfs-ls-R", "find", "halvexfs-ls-R-l", "find-printf"};
  for (std::size_t i = 0; i < Trees().size(); ++i) {
    for (const char* c : kContenders) {
      hfs_bench::RegisterRound(Name(c, Trees()[i]),
                               [c, i](benchmark::State& state) { BM_Process(state, c, i); });
    }
  }
  hfs_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\nmedian real time, as ratios\n";
  for (const Tree& tree : Trees()) {
    reporter.PrintRatio(Name("halvexfs-ls-R", tree), Name("find", tree), 1.10);
    reporter.PrintRatio(Name("halvexfs-ls-R-l", tree), Name("find-printf", tree), 1.20);
  }
  for (const Tree& tree : Trees()) {
    std::error_code ignored;
    std::filesystem::remove_all(tree.root, ignored);
  }
  benchmark::Shutdown();
  return 0;
}
