/*
 * Checks the BGRA to I420 conversion byte for byte against two references: a float formula written
 * out here, and the scalar row function run over the whole picture as one band. The tests repeat
 * this for the kernel sets that the CPU can run and for several worker counts. Since whole buffers
 * are compared, a wrong plane offset, row tail or band edge fails as surely as a wrong colour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "bgra_pictures.hpp"
#include "mf_encoder/i420.hpp"

namespace nuvik {
namespace {

// The cast drops the fraction instead of rounding, so the kernels have to truncate as well. White
// gives 235.14 for luma and is stored as 235.
std::uint8_t clamp_truncate(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0F, 255.0F)); }

// The conversion exactly as the software encoder's colour rule states it, in floats.
std::vector<std::uint8_t> float_reference(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& bgra) {
  // The luma plane is followed by U and V at a quarter of its size each. Width and height have to
  // be even.
  std::vector<std::uint8_t> out(width * height * 3 / 2);
  auto at = [&](std::uint32_t x, std::uint32_t y, int channel) { return float(bgra[(y * width + x) * 4 + channel]); };
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // The weights are multiples of 1/256 (66, 129 and 25), so floats hold these sums exactly and
      // the reference has no rounding error of its own.
      out[y * width + x] = clamp_truncate(0.2578125F * at(x, y, 2) + 0.50390625F * at(x, y, 1) +
                                          0.09765625F * at(x, y, 0) + 16.0F);
    }
  }
  std::uint8_t* u = out.data() + width * height;
  std::uint8_t* v = u + (width / 2) * (height / 2);
  for (std::uint32_t y = 0; y < height / 2; ++y) {
    for (std::uint32_t x = 0; x < width / 2; ++x) {
      float mean[3];
      for (int c = 0; c < 3; ++c) {
        // Chroma comes from the mean of a 2 x 2 block. The mean keeps its quarters; rounding it to
        // a whole number first could change the truncated result.
        mean[c] = (at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c)) /
                  4.0F;
      }
      u[y * (width / 2) + x] = clamp_truncate(-0.1484375F * mean[2] - 0.2890625F * mean[1] + 0.4375F * mean[0] + 128.0F);
      v[y * (width / 2) + x] = clamp_truncate(0.4375F * mean[2] - 0.3671875F * mean[1] - 0.0703125F * mean[0] + 128.0F);
    }
  }
  return out;
}

std::vector<std::uint8_t> converted(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& bgra,
                                    unsigned workers = 1,
                                    row_kernels::KernelSet kernels = row_kernels::widest_kernel_set()) {
  RowWorkerPool pool(workers);
  std::vector<std::uint8_t> i420;
  EXPECT_TRUE(bgra_to_i420(width, height, bgra, pool, i420, kernels));
  return i420;
}

// Every kernel set that this CPU runs, so a wider CPU checks the narrower kernels too.
std::vector<row_kernels::KernelSet> runnable_kernel_sets() {
  using row_kernels::KernelSet;
  std::vector<KernelSet> sets;
  for (const KernelSet set : {KernelSet::scalar, KernelSet::avx2, KernelSet::avx_vnni, KernelSet::avx512}) {
    // A set is taken only if runnable() gives it back unchanged, so no set is tested under the
    // name of another.
    if (row_kernels::runnable(set) == set) sets.push_back(set);
  }
  return sets;
}

std::vector<std::uint8_t> scalar_reference(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& bgra) {
  const std::size_t luma = std::size_t{width} * height;
  std::vector<std::uint8_t> i420(luma + luma / 2);
  const std::span<std::uint8_t> planes(i420);
  // One band covers all rows, so no band edges can affect this reference. The planes have luma,
  // luma / 4 and luma / 4 bytes.
  bgra_to_i420_rows_scalar(bgra, width, {0, height}, planes.first(luma), planes.subspan(luma, luma / 4),
                           planes.subspan(luma + luma / 4));
  return i420;
}

TEST(I420, EveryKernelSetMatchesTheFloatFormulaExactly) {
  // 66 and 1602 wide leave rows that the vector steps do not fill.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{2, 2}, {18, 6}, {66, 4}, {256, 256}, {1602, 4}, {1920, 8}};
  std::vector<std::uint8_t> extremes(64 * 4 * 4);
  // Runs of three equal bytes shift against the four-byte pixels. In B, G, R order the pixels
  // repeat as 0,0,0, then 255,255,0, then 0,255,255, which drives the sums towards their limits.
  for (std::size_t i = 0; i < extremes.size(); ++i) extremes[i] = (i / 3) % 2 ? 255 : 0;
  for (const row_kernels::KernelSet kernels : runnable_kernel_sets()) {
    const auto name = row_kernels::kernel_set_name(kernels);
    // Seeding again for each kernel set gives them all the same pictures.
    std::mt19937 random(3);
    for (const auto& [width, height] : sizes) {
      std::vector<std::uint8_t> bgra(std::size_t{width} * height * 4);
      for (auto& byte : bgra) byte = static_cast<std::uint8_t>(random());
      EXPECT_EQ(converted(width, height, bgra, 1, kernels), float_reference(width, height, bgra)) << name << " " << width;
    }
    EXPECT_EQ(converted(64, 4, extremes, 1, kernels), float_reference(64, 4, extremes)) << name;
  }
}

TEST(I420, BlackIsStudioBlack) {
  const std::vector<std::uint8_t> black(4 * 2 * 4, 0);
  // Eight luma bytes come first, then two of U and two of V.
  EXPECT_EQ(converted(4, 2, black), (std::vector<std::uint8_t>{16, 16, 16, 16, 16, 16, 16, 16, 128, 128, 128, 128}));
}

TEST(I420, PoolConversionEqualsOneScalarBand) {
  const auto bgra = testing::random_bgra(1602, 902, 5);
  for (const row_kernels::KernelSet kernels : runnable_kernel_sets()) {
    // 902 rows do not divide evenly by 3 or 8, so the bands cannot all have the same height.
    for (const unsigned workers : {1u, 3u, 8u}) {
      EXPECT_EQ(converted(1602, 902, bgra, workers, kernels), scalar_reference(1602, 902, bgra))
          << row_kernels::kernel_set_name(kernels) << " " << workers;
    }
  }
  // A kept buffer takes the next frame whatever it held, also a smaller one.
  RowWorkerPool pool(8);
  // The small picture needs only 510 bytes. Comparing vectors also compares their sizes, so the
  // buffer has to shrink and none of the 0xEE bytes may show.
  std::vector<std::uint8_t> kept(5'000'000, 0xEE);
  const auto small = testing::random_bgra(34, 10, 6);
  ASSERT_TRUE(bgra_to_i420(34, 10, small, pool, kept));
  EXPECT_EQ(kept, scalar_reference(34, 10, small));
}

}  // namespace
}  // namespace nuvik
