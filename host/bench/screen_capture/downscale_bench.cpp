// Nearest-neighbour downscaling against libyuv ARGBScale without filtering.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <vector>

#include "screen_capture/downscale.hpp"

namespace nuvik {
namespace {

// Filled once and shared by both benchmarks. The step of 7 per byte, wrapping at 256, makes
// neighbouring pixels differ.
const std::vector<std::uint8_t>& source() {
  static const std::vector<std::uint8_t> pixels = [] {
    std::vector<std::uint8_t> p(1920 * 1080 * 4);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7);
    return p;
  }();
  return pixels;
}

void BM_downscale_bgra(benchmark::State& state) {
  const auto max_width = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(downscale_bgra(1920, 1080, source(), max_width));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_downscale_bgra)->Arg(1600)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_libyuv_ARGBScale_none(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  // Multiplying first keeps the integer division from losing the ratio, and / 2 * 2 rounds down to
  // an even height: 1600 gives 900, 256 gives 144, and 340 would give 191 and then 190.
  const int height = width * 1080 / 1920 / 2 * 2;
  for (auto _ : state) {
    // Allocated inside the loop because downscale_bgra returns its picture instead of filling a
    // caller's buffer, so both timings include the output.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    libyuv::ARGBScale(source().data(), 1920 * 4, 1920, 1080, out.data(), width * 4, width, height, libyuv::kFilterNone);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_libyuv_ARGBScale_none)->Arg(1600)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nuvik
