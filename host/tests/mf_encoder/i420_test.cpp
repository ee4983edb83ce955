#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "bgra_pictures.hpp"
#include "mf_encoder/i420.hpp"

namespace nuvik {
namespace {

std::uint8_t clamp_truncate(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0F, 255.0F)); }

// The conversion exactly as the software encoder's colour rule states it, in floats.
std::vector<std::uint8_t> float_reference(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& bgra) {
  std::vector<std::uint8_t> out(width * height * 3 / 2);
  auto at = [&](std::uint32_t x, std::uint32_t y, int channel) { return float(bgra[(y * width + x) * 4 + channel]); };
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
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
                                    unsigned workers = 1) {
  RowWorkerPool pool(workers);
  std::vector<std::uint8_t> i420;
  EXPECT_TRUE(bgra_to_i420(width, height, bgra, pool, i420));
  return i420;
}

std::vector<std::uint8_t> scalar_reference(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& bgra) {
  const std::size_t luma = std::size_t{width} * height;
  std::vector<std::uint8_t> i420(luma + luma / 2);
  const std::span<std::uint8_t> planes(i420);
  bgra_to_i420_rows_scalar(bgra, width, {0, height}, planes.first(luma), planes.subspan(luma, luma / 4),
                           planes.subspan(luma + luma / 4));
  return i420;
}

TEST(I420, MatchesTheFloatFormulaExactly) {
  std::mt19937 random(3);
  // 66 and 1602 wide leave rows that the vector steps do not fill.
  for (const auto& [width, height] :
       {std::pair{2u, 2u}, std::pair{18u, 6u}, std::pair{66u, 4u}, std::pair{256u, 256u}, std::pair{1602u, 4u}}) {
    std::vector<std::uint8_t> bgra(width * height * 4);
    for (auto& byte : bgra) byte = static_cast<std::uint8_t>(random());
    EXPECT_EQ(converted(width, height, bgra), float_reference(width, height, bgra)) << width;
  }
  std::vector<std::uint8_t> extremes(4 * 4 * 4);
  for (std::size_t i = 0; i < extremes.size(); ++i) extremes[i] = (i / 3) % 2 ? 255 : 0;
  EXPECT_EQ(converted(4, 4, extremes), float_reference(4, 4, extremes));
}

TEST(I420, BlackIsStudioBlack) {
  const std::vector<std::uint8_t> black(4 * 2 * 4, 0);
  EXPECT_EQ(converted(4, 2, black), (std::vector<std::uint8_t>{16, 16, 16, 16, 16, 16, 16, 16, 128, 128, 128, 128}));
}

TEST(I420, PoolConversionEqualsOneScalarBand) {
  const auto bgra = testing::random_bgra(1602, 902, 5);
  for (const unsigned workers : {1u, 3u, 8u}) {
    EXPECT_EQ(converted(1602, 902, bgra, workers), scalar_reference(1602, 902, bgra)) << workers;
  }
  // A kept buffer takes the next frame whatever it held, also a smaller one.
  RowWorkerPool pool(8);
  std::vector<std::uint8_t> kept(5'000'000, 0xEE);
  const auto small = testing::random_bgra(34, 10, 6);
  ASSERT_TRUE(bgra_to_i420(34, 10, small, pool, kept));
  EXPECT_EQ(kept, scalar_reference(34, 10, small));
}

}  // namespace
}  // namespace nuvik
