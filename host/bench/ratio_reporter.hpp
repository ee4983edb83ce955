#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace nuvik::bench {

// The console table, then each of our runs beside its anchor from the same run of the
// program, as the ratio of their wall times (below 1 is faster than the anchor).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Pairing {
    std::string ours;    // a run name, or a name up to "/" for every argument
    std::string anchor;  // one run name
  };

  explicit RatioReporter(std::vector<Pairing> pairings) : pairings_(std::move(pairings)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      times_.insert_or_assign(run.benchmark_name(), Time{run.GetAdjustedRealTime(), run.time_unit});
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %10s %10s %7s\n", "ours vs anchor (wall time)", "ours", "anchor", "ratio");
    for (const Pairing& pairing : pairings_) {
      const auto anchor = times_.find(pairing.anchor);
      if (anchor == times_.end()) continue;
      for (const auto& [name, time] : times_) {
        if (name != pairing.ours && name.rfind(pairing.ours + "/", 0) != 0) continue;
        const double ours = time.value * benchmark::GetTimeUnitMultiplier(anchor->second.unit) /
                            benchmark::GetTimeUnitMultiplier(time.unit);
        std::printf("%-40s %7.3f %s %7.3f %s %7.2f   (%s)\n", name.c_str(), ours,
                    benchmark::GetTimeUnitString(anchor->second.unit), anchor->second.value,
                    benchmark::GetTimeUnitString(anchor->second.unit), ours / anchor->second.value,
                    pairing.anchor.c_str());
      }
    }
  }

 private:
  struct Time {
    double value;
    benchmark::TimeUnit unit;
  };
  std::vector<Pairing> pairings_;
  std::map<std::string, Time> times_;
};

}  // namespace nuvik::bench
