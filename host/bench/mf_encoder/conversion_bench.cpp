// BGRA to NV12 (hardware path) and to I420 (software path) against libyuv, one worker
// and spread over the row pool, with each kernel set this CPU runs (so a wider CPU also
// measures the AVX2 kernels that AVX2-only machines run). Every iteration converts the frame with ours and with
// libyuv (on one thread) into the same output buffer, so both meet the same input and
// cache state; the printed ratio is the median of the per-pair ratios.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <string>
#include <utility>

#include "mf_encoder/i420.hpp"
#include "mf_encoder/nv12.hpp"
#include "paired_timing.hpp"
#include "screen_clip.hpp"

namespace nuvik {
namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr std::size_t kLuma = std::size_t{kWidth} * kHeight;

const std::vector<std::uint8_t>& frame() {
  static const auto pixels = bench::screen_like_frame(kWidth, kHeight, 3);
  return pixels;
}

// One conversion of ours and its libyuv anchor, writing the same layout, and the kernel
// sets that have kernels of their own for it. libyuv takes these two conversions no wider
// than AVX2 on any CPU, so the anchor stays the same whichever set ours runs.
struct Nv12 {
  static constexpr auto ours = bgra_to_nv12;
  static constexpr const char* name = "BM_bgra_to_nv12";
  static constexpr const char* anchor_name = "libyuv::ARGBToNV12";
  static constexpr row_kernels::KernelSet sets[] = {row_kernels::KernelSet::avx2};
  static void anchor(std::vector<std::uint8_t>& out) {
    libyuv::ARGBToNV12(frame().data(), kWidth * 4, out.data(), kWidth, out.data() + kLuma, kWidth, kWidth, kHeight);
  }
};

struct I420 {
  static constexpr auto ours = bgra_to_i420;
  static constexpr const char* name = "BM_bgra_to_i420";
  static constexpr const char* anchor_name = "libyuv::ARGBToI420";
  static constexpr row_kernels::KernelSet sets[] = {row_kernels::KernelSet::avx2, row_kernels::KernelSet::avx_vnni,
                                                    row_kernels::KernelSet::avx512};
  static void anchor(std::vector<std::uint8_t>& out) {
    std::uint8_t* u = out.data() + kLuma;
    std::uint8_t* v = u + kLuma / 4;
    libyuv::ARGBToI420(frame().data(), kWidth * 4, out.data(), kWidth, u, kWidth / 2, v, kWidth / 2, kWidth, kHeight);
  }
};

// The argument is the number of workers of ours; the output buffer is kept across
// frames, as the encoders keep theirs.
template <typename Pair>
void paired(benchmark::State& state, row_kernels::KernelSet kernels) {
  RowWorkerPool pool(static_cast<unsigned>(state.range(0)));
  std::vector<std::uint8_t> out;
  if (!Pair::ours(kWidth, kHeight, frame(), pool, out, kernels)) {
    state.SkipWithError("frame refused");
    return;
  }
  bench::PairedTiming timing;
  for (auto _ : state) {
    timing.measure(
        state, [&] { benchmark::DoNotOptimize(Pair::ours(kWidth, kHeight, frame(), pool, out, kernels)); },
        [&] { Pair::anchor(out); });
    benchmark::DoNotOptimize(out.data());
  }
  timing.report(state);
  state.SetLabel(Pair::anchor_name);
}

// Named <conversion>/<kernel set>/<workers>, one per set that this CPU runs.
template <typename Pair>
void register_pairs() {
  for (const row_kernels::KernelSet set : Pair::sets) {
    if (row_kernels::runnable(set) != set) continue;
    const std::string name = std::string(Pair::name) + "/" + std::string(row_kernels::kernel_set_name(set));
    benchmark::RegisterBenchmark(name.c_str(), paired<Pair>, set)
        ->Arg(1)
        ->Arg(2)
        ->Arg(4)
        ->Arg(8)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

std::string cpu_features() {
  // The builtin takes only literal feature names.
  const std::pair<const char*, bool> features[] = {
      {"avx2", __builtin_cpu_supports("avx2") != 0},
      {"avxvnni", __builtin_cpu_supports("avxvnni") != 0},
      {"avx512f", __builtin_cpu_supports("avx512f") != 0},
      {"avx512bw", __builtin_cpu_supports("avx512bw") != 0},
      {"avx512vl", __builtin_cpu_supports("avx512vl") != 0},
      {"avx512vbmi", __builtin_cpu_supports("avx512vbmi") != 0},
      {"avx512vnni", __builtin_cpu_supports("avx512vnni") != 0},
  };
  std::string list;
  for (const auto& [name, present] : features) {
    if (present) list += (list.empty() ? "" : " ") + std::string(name);
  }
  return (list.empty() ? "none of AVX2 and later" : list) + "; widest kernel set " +
         std::string(row_kernels::kernel_set_name(row_kernels::widest_kernel_set()));
}

}  // namespace
}  // namespace nuvik

int main(int argc, char** argv) {
  nuvik::register_pairs<nuvik::Nv12>();
  nuvik::register_pairs<nuvik::I420>();
  benchmark::AddCustomContext("cpu_features", nuvik::cpu_features());
  benchmark::Initialize(&argc, argv);
  nuvik::bench::PairedReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
