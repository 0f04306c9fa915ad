// Extension analysis over a million names: the locator and GetFileExtension
// beside what a user would reach for instead, std::u16string::rfind and
// std::filesystem::path::extension, in the same run.
//
// Each iteration walks the whole set; "per_name" is the time per name. After
// the run the median of each benchmark is printed as a ratio to its peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "HalvexFileServices.h"
#include "RatioReporter.h"
#include "names/ExtensionSpan.h"

namespace {

constexpr int kNames = 1'000'000;

// Realistic names of a product-data exchange: versioned CAD files, office
// documents, paths through dotted folders and names without extension.
std::vector<XEBUnicodeString> MakeNames() {
  static const char* const kCad[] = {".prt", ".asm", ".drw", ".step", ".jt"};
  static const char* const kDocs[] = {".txt", ".pdf", ".docx", ".xlsx", ".tar.gz", ".csv"};
  static const char* const kBare[] = {"README", "Makefile", "notes", "LICENSE"};
  std::mt19937 random(20261222);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<XEBUnicodeString> names;
  names.reserve(kNames);
  for (int i = 0; i < kNames; ++i) {
    std::string name;
    switch (pick(8)) {
      case 0:
      case 1:
      case 2:  // versioned CAD names, some inside project folders
        if (pick(2) == 0) name = "C:\\projects\\p" + std::to_string(pick(500)) + "\\";
        name += "model" + std::to_string(i) + kCad[pick(5)] + "." + std::to_string(1 + pick(40));
        break;
      case 3:
      case 4:  // documents, some with a dotted stem
        name =
            (pick(3) == 0 ? "minutes.v" + std::to_string(pick(9)) : "report_" + std::to_string(i)) +
            kDocs[pick(6)];
        break;
      case 5:  // dotted folders
        name = "C:\\work\\old.plans\\x" + std::to_string(i) + (pick(2) == 0 ? ".txt" : "");
        break;
      case 6:  // POSIX paths
        name = "/srv/exchange/release.2024/part" + std::to_string(i) + ".prt." +
               std::to_string(pick(12));
        break;
      default:  // no extension
        name = kBare[pick(4)];
        break;
    }
    names.emplace_back(name.c_str());
  }
  return names;
}

std::vector<XEBUnicodeString>& Names() {
  static std::vector<XEBUnicodeString> names = MakeNames();
  return names;
}

void PerName(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
  state.counters["per_name"] = benchmark::Counter(
      kNames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Locator(benchmark::State& state) {
  const auto& names = Names();
  for (auto _ : state) {
    for (const XEBUnicodeString& name : names) {
      int start, length;
      hfs::FindExtensionSpan(name, start, length);
      benchmark::DoNotOptimize(start);
      benchmark::DoNotOptimize(length);
    }
  }
  PerName(state);
}
BENCHMARK(BM_Locator)->Unit(benchmark::kMillisecond);

void BM_Rfind(benchmark::State& state) {
  const auto& names = Names();
  for (auto _ : state) {
    for (const XEBUnicodeString& name : names) {
      std::size_t dot = name.Utf16().rfind(u'.');
      benchmark::DoNotOptimize(dot);
    }
  }
  PerName(state);
}
BENCHMARK(BM_Rfind)->Unit(benchmark::kMillisecond);

void BM_PathExtension(benchmark::State& state) {
  const auto& names = Names();
  for (auto _ : state) {
    for (const XEBUnicodeString& name : names) {
      std::filesystem::path extension = std::filesystem::path(name.Utf16()).extension();
      benchmark::DoNotOptimize(extension);
    }
  }
  PerName(state);
}
BENCHMARK(BM_PathExtension)->Unit(benchmark::kMillisecond);

void BM_GetFileExtension(benchmark::State& state) {
  auto& names = Names();
  for (auto _ : state) {
    for (XEBUnicodeString& name : names) {
      XEBUnicodeString extension = HalvexFileServices::GetFileExtension(name, 1);
      benchmark::DoNotOptimize(extension);
    }
  }
  PerName(state);
}
BENCHMARK(BM_GetFileExtension)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Names();  // built before any timing
  hfs_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\nmedian real time, as ratios (below 1: faster than the peer)\n";
  reporter.PrintRatio("BM_Locator", "BM_Rfind");
  reporter.PrintRatio("BM_Locator", "BM_PathExtension");
  reporter.PrintRatio("BM_GetFileExtension", "BM_PathExtension");
  benchmark::Shutdown();
  return 0;
}
