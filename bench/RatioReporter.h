// A console reporter that also keeps the real time of each run, so that a
// benchmark program prints its ratios from the same process as its figures.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace hfs_bench {

// Prints as usual and keeps the real time of each run, so that the ratios
// come from the same process as the figures.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The function and its arguments: BM_Listing/1000.
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) times_[name].push_back(run.GetAdjustedRealTime());
      // With --benchmark_report_aggregates_only the runs come as aggregates.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  // Prints subject's median real time over peer's, with the target ratio
  // when one is given; nothing when either has no time.
  void PrintRatio(const std::string& subject, const std::string& peer, double target = 0) {
    const double a = Median(subject), b = Median(peer);
    if (a <= 0 || b <= 0) return;
    char line[160];
    std::snprintf(line, sizeof line, "%-38s / %-28s = %.2f", subject.c_str(), peer.c_str(), a / b);
    std::cout << line;
    if (target > 0) {
      std::snprintf(line, sizeof line, " (target: within %.1f)", target);
      std::cout << line;
    }
    std::cout << "\n";
  }

 private:
  double Median(const std::string& name) {
    if (medians_.count(name) != 0) return medians_[name];
    std::vector<double>& t = times_[name];
    if (t.empty()) return 0;
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

}  // namespace hfs_bench
