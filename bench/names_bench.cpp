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
#include <string_view>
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

// The kinds of name of a CAD folder.
enum CadKind { kVersionedCad, kDocument, kShortName, kAnyCadKind };

// A folder of CAD data as an exchange brings it: a third versioned CAD
// names (bracket_42.prt.3), a third documents (report_7.pdf), a third
// short names with or without extension (README, a.txt), in random order;
// or, for one kind, only the names of that kind.
std::vector<XEBUnicodeString> MakeCadMix(CadKind only = kAnyCadKind) {
  static const char* const kCad[] = {".prt", ".asm", ".drw"};
  static const char* const kDocs[] = {".pdf", ".docx", ".txt", ".step"};
  static const char* const kShort[] = {"README", "notes", "a.txt", "plan.dwg", "x.1", "Makefile"};
  std::mt19937 random(20261224);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<XEBUnicodeString> names;
  names.reserve(kNames);
  for (int i = 0; i < kNames; ++i) {
    std::string name;
    const int kind = pick(3);
    switch (only == kAnyCadKind ? kind : only) {
      case kVersionedCad:
        name = (pick(2) == 0 ? "bracket_" : "model") + std::to_string(pick(100000)) +
               kCad[pick(3)] + "." + std::to_string(1 + pick(40));
        break;
      case kDocument:
        name = "report_" + std::to_string(pick(100000)) + kDocs[pick(4)];
        break;
      default:
        name = kShort[pick(6)];
        break;
    }
    names.emplace_back(name.c_str());
  }
  return names;
}

// range 0: the mix above; 1: the CAD folder's; 2, 3 and 4: its versioned
// CAD names, documents and short names alone.
constexpr std::int64_t kMixes = 5;
std::vector<XEBUnicodeString>& Names(std::int64_t mix = 0) {
  static std::vector<XEBUnicodeString> mixes[kMixes] = {
      MakeNames(), MakeCadMix(), MakeCadMix(kVersionedCad), MakeCadMix(kDocument),
      MakeCadMix(kShortName)};
  return mixes[mix];
}

void PerName(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
  state.counters["per_name"] = benchmark::Counter(
      kNames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Locator(benchmark::State& state) {
  const auto& names = Names(state.range(0));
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
BENCHMARK(BM_Locator)->DenseRange(0, kMixes - 1)->Unit(benchmark::kMillisecond);

void BM_Rfind(benchmark::State& state) {
  const auto& names = Names(state.range(0));
  for (auto _ : state) {
    for (const XEBUnicodeString& name : names) {
      std::size_t dot = name.Utf16().rfind(u'.');
      benchmark::DoNotOptimize(dot);
    }
  }
  PerName(state);
}
BENCHMARK(BM_Rfind)->DenseRange(0, kMixes - 1)->Unit(benchmark::kMillisecond);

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

// What a caller would write for GetFileExtension(name, 1) by hand: the
// extension with its version suffix as a std::u16string, from one backwards
// scan for the last dot and, behind a suffix of digits and stars, the dot in
// front of it.
std::u16string HandWrittenExtension(std::u16string_view name) {
  std::size_t i = name.size();
  bool version = true;
  while (i > 0 && name[i - 1] != u'.' && name[i - 1] != u'/' && name[i - 1] != u'\\') {
    const char16_t c = name[i - 1];
    version = version && ((c >= u'0' && c <= u'9') || c == u'*');
    --i;
  }
  if (i == 0 || name[i - 1] != u'.') return {};
  const std::size_t dot = i - 1;
  if (version && dot + 1 < name.size()) {
    std::size_t j = dot;
    while (j > 0 && name[j - 1] != u'.' && name[j - 1] != u'/' && name[j - 1] != u'\\') --j;
    if (j > 0 && name[j - 1] == u'.') return std::u16string(name.substr(j));
  }
  return std::u16string(name.substr(dot + 1));
}

void BM_HandWrittenExtension(benchmark::State& state) {
  const auto& names = Names();
  for (auto _ : state) {
    for (const XEBUnicodeString& name : names) {
      std::u16string extension = HandWrittenExtension(name.Utf16());
      benchmark::DoNotOptimize(extension);
    }
  }
  PerName(state);
}
BENCHMARK(BM_HandWrittenExtension)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Built before any timing; the hand-written peer must answer as the service.
  for (XEBUnicodeString& name : Names()) {
    if (HandWrittenExtension(name.Utf16()) !=
        HalvexFileServices::GetFileExtension(name, 1).Utf16()) {
      std::cerr << "the hand-written extension differs for " << name.ConvertToChar() << "\n";
      return 1;
    }
  }
  // The locator must answer as its portable reference on every mix.
  for (std::int64_t mix = 0; mix < kMixes; ++mix) {
    for (const XEBUnicodeString& name : Names(mix)) {
      int start = 0, length = 0, expected_start = 0, expected_length = 0;
      hfs::FindExtensionSpan(name, start, length);
      hfs::detail::FindExtensionSpanPortable(name, expected_start, expected_length);
      if (start != expected_start || length != expected_length) {
        std::cerr << "the locator differs from its reference for " << name.ConvertToChar() << "\n";
        return 1;
      }
    }
  }
  hfs_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << "\nmedian real time, as ratios (below 1: faster than the peer)\n";
  reporter.PrintRatio("BM_Locator/0", "BM_Rfind/0", 1.1);
  reporter.PrintRatio("BM_Locator/1", "BM_Rfind/1", 1.1);
  reporter.PrintRatio("BM_Locator/2", "BM_Rfind/2");  // the CAD folder's kinds, one at a time
  reporter.PrintRatio("BM_Locator/3", "BM_Rfind/3");
  reporter.PrintRatio("BM_Locator/4", "BM_Rfind/4");
  reporter.PrintRatio("BM_Locator/0", "BM_PathExtension");
  reporter.PrintRatio("BM_GetFileExtension", "BM_PathExtension");
  reporter.PrintRatio("BM_GetFileExtension", "BM_HandWrittenExtension");
  benchmark::Shutdown();
  return 0;
}
