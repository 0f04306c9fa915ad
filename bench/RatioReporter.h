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
      if (run.run_type == Run::RT_Iteration) {
        times_[name].push_back(run.GetAdjustedRealTime());
        rounds_[name].push_back(run.GetAdjustedRealTime());
      }
      // With --benchmark_report_aggregates_only the runs come as aggregates.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  // Prints subject's median real time over peer's, the worst round's ratio
  // when the rounds were kept, and the target ratio when one is given;
  // nothing when either has no time.
  void PrintRatio(const std::string& subject, const std::string& peer, double target = 0) {
    const double a = Median(subject), b = Median(peer);
    if (a <= 0 || b <= 0) return;
    char line[160];
    std::snprintf(line, sizeof line, "%-38s / %-28s = %.2f", subject.c_str(), peer.c_str(), a / b);
    std::cout << line;
    // Without --benchmark_report_aggregates_only every round is kept:
    // repetition i of the subject against repetition i of the peer.
    const std::vector<double>& ra = rounds_[subject];
    const std::vector<double>& rb = rounds_[peer];
    if (ra.size() > 1 && ra.size() == rb.size()) {
      double worst = 0;
      for (std::size_t i = 0; i < ra.size(); ++i) worst = std::max(worst, ra[i] / rb[i]);
      std::snprintf(line, sizeof line, " [worst round %.2f]", worst);
      std::cout << line;
    }
    if (target > 0) {
      std::snprintf(line, sizeof line, " (target: within %.2f)", target);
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
  std::map<std::string, std::vector<double>> rounds_;  // in the order they ran
};

}  // namespace hfs_bench
