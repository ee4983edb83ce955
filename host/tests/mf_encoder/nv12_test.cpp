/*
 * Checks the BGRA to NV12 conversion against fixed colour values, and its vector and pooled paths
 * against the scalar code in a single band. Other tests pin down which pixel gives a block its
 * chroma and how rows are shared among workers. The comparisons are exact, so a change to the
 * arithmetic has to be made in both scalar and vector code.
 */
#include <gtest/gtest.h>

#include "bgra_pictures.hpp"
#include "mf_encoder/nv12.hpp"
#include "mf_encoder/row_kernels.hpp"

namespace nuvik {
namespace {

using testing::random_bgra;
using testing::solid_bgra;

using row_kernels::KernelSet;

// Runs the row function directly on one band of full height, without a pool, so the kernel set is
// the only thing that varies. Luma fills the first width * height bytes and interleaved U and V
// the half as many after it.
std::vector<std::uint8_t> convert_with(KernelSet kernels, std::uint32_t width, std::uint32_t height,
                                       const std::vector<std::uint8_t>& bgra) {
  const std::size_t luma = std::size_t{width} * height;
  std::vector<std::uint8_t> nv12(luma + luma / 2);
  const RowBand band{0, height};
  const std::span<std::uint8_t> y(nv12.data(), luma);
  const std::span<std::uint8_t> uv(nv12.data() + luma, luma / 2);
  bgra_to_nv12_rows(bgra, width, band, y, uv, kernels);
  return nv12;
}

TEST(Nv12, ReferenceColours) {
  struct Case {
    std::uint8_t r, g, b, y, u, v;
  };
  // These values do not fit the I420 tests' formula: white has luma 234 here and 235 there, and
  // red has V 254 here and 239 there.
  const Case cases[] = {
      {0, 0, 0, 16, 128, 128},     {255, 255, 255, 234, 128, 128}, {255, 0, 0, 81, 85, 254},
      {0, 255, 0, 143, 44, 22},    {0, 0, 255, 39, 254, 107},      {128, 128, 128, 125, 128, 128},
  };
  RowWorkerPool pool(conversion_worker_count());
  for (const Case& c : cases) {
    for (const std::uint32_t width : {2u, 18u, 34u, 1602u}) {
      std::vector<std::uint8_t> nv12;
      ASSERT_TRUE(bgra_to_nv12(width, 4, solid_bgra(width, 4, c.r, c.g, c.b), pool, nv12));
      const std::size_t luma = std::size_t{width} * 4;
      for (std::size_t i = 0; i < luma; ++i) ASSERT_EQ(nv12[i], c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
      // U and V alternate, so each step of two bytes is one 2 x 2 block.
      for (std::size_t i = luma; i < nv12.size(); i += 2) {
        ASSERT_EQ(nv12[i], c.u) << width;
        ASSERT_EQ(nv12[i + 1], c.v) << width;
      }
    }
  }
}

TEST(Nv12, VectorCodeEqualsScalarCode) {
  if (!row_kernels::avx2_available()) GTEST_SKIP() << "no AVX2 on this CPU: the conversion runs the scalar code only";
  // Widths with no vector step, one step and a tail, many steps and a tail.
  for (const std::uint32_t width : {2u, 18u, 34u, 66u, 1602u, 1920u}) {
    const auto bgra = random_bgra(width, 6, width);
    EXPECT_EQ(convert_with(KernelSet::avx2, width, 6, bgra), convert_with(KernelSet::scalar, width, 6, bgra)) << width;
  }
  // Every byte value through the vector path: 256 x 256 pixels covering all B, G, R.
  std::vector<std::uint8_t> sweep(256 * 256 * 4);
  // Blue counts up along a row, green is the row number and red runs against blue. Pixel 0x1234
  // has B 0x34, G 0x12 and R 0xCB.
  for (std::size_t i = 0; i < 256 * 256; ++i) {
    sweep[i * 4] = static_cast<std::uint8_t>(i);
    sweep[i * 4 + 1] = static_cast<std::uint8_t>(i >> 8);
    sweep[i * 4 + 2] = static_cast<std::uint8_t>(255 - (i & 255));
  }
  EXPECT_EQ(convert_with(KernelSet::avx2, 256, 256, sweep), convert_with(KernelSet::scalar, 256, 256, sweep));
}

TEST(Nv12, OnlyTheTopLeftPixelOfABlockGivesItsChroma) {
  RowWorkerPool pool(1);
  auto bgra = solid_bgra(2, 2, 255, 0, 0);
  std::vector<std::uint8_t> red;
  ASSERT_TRUE(bgra_to_nv12(2, 2, bgra, pool, red));
  EXPECT_EQ(red, (std::vector<std::uint8_t>{81, 81, 81, 81, 85, 254}));
  for (const std::size_t pixel : {1u, 2u, 3u}) {
    // Sets blue in every pixel but the first, so a chroma taken from an average or from another
    // pixel would change.
    bgra[pixel * 4] = 255;  // now magenta
  }
  std::vector<std::uint8_t> changed;
  ASSERT_TRUE(bgra_to_nv12(2, 2, bgra, pool, changed));
  EXPECT_EQ(changed[0], 81);
  // Shows that the edit did reach the conversion, so the unchanged chroma below means something.
  EXPECT_NE(changed[1], 81);
  EXPECT_EQ(changed[4], 85);
  EXPECT_EQ(changed[5], 254);
}

TEST(Nv12, BandsSplitTheHeightEvenlyInEvenRows) {
  struct Case {
    std::uint32_t height;
    unsigned workers;
    std::vector<std::uint32_t> rows;
  };
  // The height is divided by the workers and rounded up to an even count, because two rows share
  // one chroma row. 1080 / 8 = 135 becomes 136, and the last band gets the remaining 128. With 10
  // rows and 4 workers the bands are 4, 4 and 2, and the fourth worker gets none.
  const Case cases[] = {
      {1080, 8, {136, 136, 136, 136, 136, 136, 136, 128}},
      {900, 8, {114, 114, 114, 114, 114, 114, 114, 102}},
      {10, 4, {4, 4, 2}},
      {2, 8, {2}},
      {1080, 1, {1080}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> rows;
    std::uint32_t next_row = 0;
    for (const RowBand band : row_bands(c.height, c.workers)) {
      // Each band has to start where the one before ended; a gap would leave rows unconverted and
      // an overlap would write them twice.
      EXPECT_EQ(band.first_row, next_row);
      next_row += band.rows;
      rows.push_back(band.rows);
    }
    EXPECT_EQ(rows, c.rows) << c.height << " / " << c.workers;
  }
}

TEST(Nv12, PoolConversionEqualsOneBand) {
  const auto bgra = random_bgra(1602, 902, 7);
  RowWorkerPool pool(8);
  std::vector<std::uint8_t> pooled;
  ASSERT_TRUE(bgra_to_nv12(1602, 902, bgra, pool, pooled));
  EXPECT_EQ(pooled, convert_with(KernelSet::scalar, 1602, 902, bgra));
  // Pool and buffer are reused frame after frame; a smaller frame shrinks the buffer.
  const auto other = random_bgra(1602, 902, 8);
  ASSERT_TRUE(bgra_to_nv12(1602, 902, other, pool, pooled));
  EXPECT_EQ(pooled, convert_with(KernelSet::scalar, 1602, 902, other));
  // The first 16 bytes are read as a 2 x 2 picture of their own, not as a corner of the large one.
  ASSERT_TRUE(bgra_to_nv12(2, 2, std::span(other).first(16), pool, pooled));
  EXPECT_EQ(pooled, convert_with(KernelSet::scalar, 2, 2, std::vector<std::uint8_t>(other.begin(), other.begin() + 16)));
}

}  // namespace
}  // namespace nuvik
