// BGRA to NV12 (hardware path) and to I420 (software path) against libyuv, one worker
// and spread over the row pool. Every iteration converts the frame with ours and with
// libyuv (on one thread) into the same output buffer, so both meet the same input and
// cache state; the printed ratio is the median of the per-pair ratios.
#include <benchmark/benchmark.h>
#include <libyuv.h>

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

// One conversion of ours and its libyuv anchor, writing the same layout.
struct Nv12 {
  static constexpr auto ours = bgra_to_nv12;
  static constexpr const char* anchor_name = "libyuv::ARGBToNV12";
  static void anchor(std::vector<std::uint8_t>& out) {
    libyuv::ARGBToNV12(frame().data(), kWidth * 4, out.data(), kWidth, out.data() + kLuma, kWidth, kWidth, kHeight);
  }
};

struct I420 {
  static constexpr auto ours = bgra_to_i420;
  static constexpr const char* anchor_name = "libyuv::ARGBToI420";
  static void anchor(std::vector<std::uint8_t>& out) {
    std::uint8_t* u = out.data() + kLuma;
    std::uint8_t* v = u + kLuma / 4;
    libyuv::ARGBToI420(frame().data(), kWidth * 4, out.data(), kWidth, u, kWidth / 2, v, kWidth / 2, kWidth, kHeight);
  }
};

// The argument is the number of workers of ours; the output buffer is kept across
// frames, as the encoders keep theirs.
template <typename Pair>
void BM_paired(benchmark::State& state) {
  RowWorkerPool pool(static_cast<unsigned>(state.range(0)));
  std::vector<std::uint8_t> out;
  if (!Pair::ours(kWidth, kHeight, frame(), pool, out)) {
    state.SkipWithError("frame refused");
    return;
  }
  bench::PairedTiming timing;
  for (auto _ : state) {
    timing.measure(
        state, [&] { benchmark::DoNotOptimize(Pair::ours(kWidth, kHeight, frame(), pool, out)); },
        [&] { Pair::anchor(out); });
    benchmark::DoNotOptimize(out.data());
  }
  timing.report(state);
  state.SetLabel(Pair::anchor_name);
}
BENCHMARK(BM_paired<Nv12>)->Name("BM_bgra_to_nv12")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_paired<I420>)->Name("BM_bgra_to_i420")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nuvik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  nuvik::bench::PairedReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
