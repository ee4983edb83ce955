#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace nuvik::bench {

// Times ours and the anchor back to back on every iteration, in alternating order, so a
// machine that slows down or speeds up (other load, clock changes) weighs on both alike.
// The figures are medians: of our times, of the anchor's times and of the per-pair ratios.
class PairedTiming {
 public:
  template <typename Ours, typename Anchor>
  void measure(benchmark::State& state, Ours&& ours, Anchor&& anchor) {
    const bool ours_first = ours_.size() % 2 == 0;
    double first = 0;
    double second = 0;
    if (ours_first) {
      first = seconds(ours);
      second = seconds(anchor);
    } else {
      first = seconds(anchor);
      second = seconds(ours);
    }
    ours_.push_back(ours_first ? first : second);
    anchors_.push_back(ours_first ? second : first);
    state.SetIterationTime(first + second);
  }

  // Sets the counters that PairedReporter prints: times in milliseconds.
  void report(benchmark::State& state) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours_.size(); ++i) ratios.push_back(ours_[i] / anchors_[i]);
    state.counters["ours_ms"] = median(ours_) * 1e3;
    state.counters["anchor_ms"] = median(anchors_) * 1e3;
    state.counters["ratio"] = median(ratios);
    state.counters["pairs"] = static_cast<double>(ours_.size());
  }

 private:
  template <typename Run>
  static double seconds(Run& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  static double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
  }

  std::vector<double> ours_;
  std::vector<double> anchors_;
};

// The console table, then each paired run as ours, anchor and the median per-pair ratio
// (below 1 is faster than the anchor), the anchor named by the run's label.
class PairedReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || !run.counters.contains("ratio")) continue;
      rows_.push_back({run.benchmark_name(), run.report_label, run.counters.at("ours_ms"),
                       run.counters.at("anchor_ms"), run.counters.at("ratio")});
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-44s %10s %10s %7s\n", "ours vs anchor (medians, interleaved)", "ours", "anchor", "ratio");
    for (const Row& row : rows_) {
      std::printf("%-44s %7.3f ms %7.3f ms %7.2f   (%s)\n", row.name.c_str(), row.ours, row.anchor, row.ratio,
                  row.anchor_name.c_str());
    }
  }

 private:
  struct Row {
    std::string name;
    std::string anchor_name;
    double ours;
    double anchor;
    double ratio;
  };
  std::vector<Row> rows_;
};

}  // namespace nuvik::bench
