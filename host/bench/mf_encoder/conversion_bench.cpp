// BGRA to NV12 (hardware path) and to I420 (software path) against libyuv, one worker
// and spread over the row pool.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include "mf_encoder/i420.hpp"
#include "mf_encoder/nv12.hpp"
#include "ratio_reporter.hpp"
#include "screen_clip.hpp"

namespace nuvik {
namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

const std::vector<std::uint8_t>& frame() {
  static const auto pixels = bench::screen_like_frame(kWidth, kHeight, 3);
  return pixels;
}

void set_bytes(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * std::int64_t{kWidth} * kHeight * 4);
}

using Conversion = Result<Unit> (*)(std::uint32_t, std::uint32_t, std::span<const std::uint8_t>, RowWorkerPool&,
                                    std::vector<std::uint8_t>&);

// The argument is the number of workers; the output buffer is kept across frames, as the
// encoders keep theirs.
template <Conversion convert>
void BM_ours(benchmark::State& state) {
  RowWorkerPool pool(static_cast<unsigned>(state.range(0)));
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    if (!convert(kWidth, kHeight, frame(), pool, out)) state.SkipWithError("frame refused");
    benchmark::DoNotOptimize(out.data());
  }
  set_bytes(state);
}
BENCHMARK(BM_ours<bgra_to_nv12>)->Name("BM_bgra_to_nv12")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ours<bgra_to_i420>)->Name("BM_bgra_to_i420")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_libyuv_ARGBToNV12(benchmark::State& state) {
  std::vector<std::uint8_t> nv12(kWidth * kHeight * 3 / 2);
  for (auto _ : state) {
    libyuv::ARGBToNV12(frame().data(), kWidth * 4, nv12.data(), kWidth, nv12.data() + kWidth * kHeight, kWidth, kWidth,
                       kHeight);
    benchmark::DoNotOptimize(nv12.data());
  }
  set_bytes(state);
}
BENCHMARK(BM_libyuv_ARGBToNV12)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_libyuv_ARGBToI420(benchmark::State& state) {
  std::vector<std::uint8_t> i420(kWidth * kHeight * 3 / 2);
  std::uint8_t* u = i420.data() + kWidth * kHeight;
  std::uint8_t* v = u + kWidth * kHeight / 4;
  for (auto _ : state) {
    libyuv::ARGBToI420(frame().data(), kWidth * 4, i420.data(), kWidth, u, kWidth / 2, v, kWidth / 2, kWidth, kHeight);
    benchmark::DoNotOptimize(i420.data());
  }
  set_bytes(state);
}
BENCHMARK(BM_libyuv_ARGBToI420)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nuvik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  nuvik::bench::RatioReporter reporter({{"BM_bgra_to_nv12", "BM_libyuv_ARGBToNV12/real_time"},
                                        {"BM_bgra_to_i420", "BM_libyuv_ARGBToI420/real_time"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
