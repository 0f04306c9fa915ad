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
      const std::string& name = run.run_name.function_name;
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) times_[name].push_back(run.GetAdjustedRealTime());
      // With --benchmark_report_aggregates_only the runs come as aggregates.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  void PrintRatio(const char* subject, const char* peer) {
    const double a = Median(subject), b = Median(peer);
    if (a <= 0 || b <= 0) return;
    char line[96];
    std::snprintf(line, sizeof line, "%-20s / %-17s = %.2f\n", subject, peer, a / b);
    std::cout << line;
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
