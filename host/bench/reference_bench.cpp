// The reference kernels that the host's own conversion and scaling are measured against.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BM_LibyuvArgbToNv12(benchmark::State& state) {
  // The buffers are allocated before the loop, so their cost is not timed. The UV plane holds one
  // pair of bytes per 2x2 block: 960 pairs fill a 1920-byte row, and 540 rows make 1,036,800
  // bytes.
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kWidth) * kHeight * 4, 0x7f);
  std::vector<std::uint8_t> y(static_cast<std::size_t>(kWidth) * kHeight);
  std::vector<std::uint8_t> uv(static_cast<std::size_t>(kWidth) * kHeight / 2);
  for (auto _ : state) {
    libyuv::ARGBToNV12(bgra.data(), kWidth * 4, y.data(), kWidth, uv.data(), kWidth, kWidth, kHeight);
    benchmark::DoNotOptimize(uv.data());
  }
}
BENCHMARK(BM_LibyuvArgbToNv12)->Unit(benchmark::kMillisecond);

}  // namespace
