/*
 * Checks the reduction of BGRA pictures to a width limit or a box: the output size, which source
 * pixel each output pixel takes, and where the output is stored. The function gets no stride but
 * derives it from the buffer's length divided by the height, so the pictures here are built with
 * the padding they are meant to have. Pictures whose pixels spell out their own position let a
 * test read the sampled column and row back from the output.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "screen_capture/downscale.hpp"

namespace nuvik {
namespace {

// Each pixel holds its own column and row, so the source of every output pixel shows.
std::vector<std::uint8_t> coordinate_picture(std::uint32_t width, std::uint32_t height, std::size_t stride) {
  std::vector<std::uint8_t> pixels(stride * height, 0xEE);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = pixels.data() + y * stride + x * 4;
      // Column and row each take two bytes, low byte first, as pictures here are wider than 255.
      // Column 300 is stored as 0x2C, 0x01.
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(x >> 8);
      p[2] = static_cast<std::uint8_t>(y);
      p[3] = static_cast<std::uint8_t>(y >> 8);
    }
  }
  return pixels;
}

TEST(Downscale, OutputSizes) {
  struct Case {
    std::uint32_t width, height, max_width, out_width, out_height;
  };
  // Sizes are cut down to even numbers and never fall below 2. 1366 x 768 at width 256 gives 768 *
  // 256 / 1366 = 143, made even as 142; 3000 x 1 gives 0, raised to 2. A picture within the limit
  // is not enlarged, though 101 x 51 still becomes 100 x 50.
  const Case cases[] = {
      {1920, 1080, 256, 256, 144}, {2560, 1440, 256, 256, 144}, {1366, 768, 256, 256, 142},
      {1280, 1024, 256, 256, 204}, {300, 20, 256, 256, 16},     {3000, 1, 256, 256, 2},
      {100, 50, 256, 100, 50},     {101, 51, 256, 100, 50},     {1, 1, 256, 2, 2},
      {1920, 1080, 1600, 1600, 900}, {3840, 2160, 1600, 1600, 900}, {1366, 768, 1600, 1366, 768},
      {5120, 1440, 4096, 4096, 1152}, {1921, 1081, 4096, 1920, 1080},
  };
  for (const Case& c : cases) {
    const auto pixels = coordinate_picture(c.width, c.height, std::size_t{c.width} * 4);
    const CapturedFrame out = downscale_bgra(c.width, c.height, pixels, c.max_width);
    EXPECT_EQ(out.width, c.out_width) << c.width << "x" << c.height;
    EXPECT_EQ(out.height, c.out_height) << c.width << "x" << c.height;
    EXPECT_EQ(out.pixels.size(), std::size_t{c.out_width} * c.out_height * 4);
  }
}

TEST(Downscale, OutputSizesWithinABox) {
  struct Case {
    std::uint32_t width, height, out_width, out_height;
  };
  // The tighter side of the box sets the scale. 1080 x 1920 is bound by the height: 1080 * 720 /
  // 1920 = 405, made even as 404. 1366 x 768 is bound by the width: 768 * 1280 / 1366 = 719, made
  // even as 718.
  const Case cases[] = {
      {1920, 1080, 1280, 720}, {3840, 2160, 1280, 720}, {1920, 1200, 1152, 720}, {1080, 1920, 404, 720},
      {2560, 1080, 1280, 540}, {1366, 768, 1280, 718}, {1280, 720, 1280, 720},  {800, 600, 800, 600},
      {1280, 1024, 900, 720},
  };
  for (const Case& c : cases) {
    const auto pixels = coordinate_picture(c.width, c.height, std::size_t{c.width} * 4);
    const CapturedFrame out = downscale_bgra(c.width, c.height, pixels, 1280, 720);
    EXPECT_EQ(out.width, c.out_width) << c.width << "x" << c.height;
    EXPECT_EQ(out.height, c.out_height) << c.width << "x" << c.height;
    EXPECT_EQ(out.pixels.size(), std::size_t{c.out_width} * c.out_height * 4);
  }
}

TEST(Downscale, PicksNearestSourcePixelsAndHonoursPaddedStride) {
  constexpr std::uint32_t kWidth = 101;
  constexpr std::uint32_t kHeight = 51;
  // 464 bytes per row, of which 404 are pixels. Taking rows as packed would read filler and drift
  // further with each row.
  const std::size_t stride = kWidth * 4 + 60;
  const auto pixels = coordinate_picture(kWidth, kHeight, stride);
  const CapturedFrame out = downscale_bgra(kWidth, kHeight, pixels, 256);
  ASSERT_EQ(out.width, 100u);
  ASSERT_EQ(out.height, 50u);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::uint8_t* p = out.pixels.data() + (y * out.width + x) * 4;
      // The division rounds down, so column 99 comes from 99 * 101 / 100 = 99 and the last source
      // column is not sampled.
      ASSERT_EQ(p[0] | (p[1] << 8), x * kWidth / out.width) << x << "," << y;
      ASSERT_EQ(p[2] | (p[3] << 8), y * kHeight / out.height) << x << "," << y;
    }
  }
}

TEST(Downscale, EqualWidthCopiesRowsWithoutThePadding) {
  const std::size_t stride = 100 * 4 + 16;
  const auto pixels = coordinate_picture(100, 50, stride);
  const CapturedFrame out = downscale_bgra(100, 50, pixels, 256);
  ASSERT_EQ(out.pixels.size(), 100u * 50 * 4);
  for (std::uint32_t y = 0; y < 50; ++y) {
    // Output rows lie 400 bytes apart and source rows 416, so copying the buffer in one piece
    // would fail from the second row on.
    EXPECT_EQ(0, std::memcmp(out.pixels.data() + y * 400, pixels.data() + y * stride, 400)) << y;
  }
}

TEST(Downscale, OnePixelIsRepeated) {
  const std::vector<std::uint8_t> pixel = {1, 2, 3, 4};
  const CapturedFrame out = downscale_bgra(1, 1, pixel, 256);
  // The smallest output is 2 x 2, so all four pixels come from the single source pixel.
  EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST(Downscale, InconsistentInputGivesAnEmptyFrame) {
  const std::vector<std::uint8_t> pixels(100 * 4 * 10);
  EXPECT_TRUE(downscale_bgra(0, 10, pixels, 256).empty());
  EXPECT_TRUE(downscale_bgra(100, 0, pixels, 256).empty());
  // 399 bytes cannot hold even one row of 400. The next call has 2000 bytes, which over 10 rows
  // makes a stride of 200, again too short.
  EXPECT_TRUE(downscale_bgra(100, 10, std::span(pixels).first(100 * 4 - 1), 256).empty());
  // Enough for one row but the stride (length / height) is shorter than a row.
  EXPECT_TRUE(downscale_bgra(100, 10, std::span(pixels).first(100 * 4 * 5), 256).empty());
  EXPECT_TRUE(downscale_bgra(100, 10, {}, 256).empty());
  EXPECT_TRUE(downscale_bgra(100, 10, {}, 256).pixels.empty());
}

// The output goes into the memory it is given, whatever that memory held, and is the same
// picture as one written into fresh memory.
TEST(Downscale, WritesIntoTheMemoryItIsGiven) {
  std::vector<std::uint8_t> source(std::size_t{8} * 4 * 4);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i);
  const CapturedFrame fresh = downscale_bgra(8, 4, source, 4);
  // The result is 4 x 2 pixels, or 32 bytes, so the sizes stand for empty, too short, exact and
  // too long memory.
  for (const std::size_t given : {std::size_t{0}, std::size_t{16}, std::size_t{32}, std::size_t{256}}) {
    std::vector<std::uint8_t> storage(given, 0xEE);
    // With room for 256 bytes in each case, resizing to 32 needs no new allocation and the address
    // can be compared.
    storage.reserve(256);
    const std::uint8_t* memory = storage.data();
    // UINT32_MAX as the height limit leaves the width limit of 4 to decide the size, as in the
    // call without a height limit.
    const CapturedFrame reused = downscale_bgra(8, 4, source, 4, UINT32_MAX, std::move(storage));
    EXPECT_EQ(reused.pixels.data(), memory) << given;
    // Comparing whole vectors covers the length too, so a longer buffer must be cut down to 32
    // bytes.
    EXPECT_EQ(reused.pixels, fresh.pixels) << given;
  }
}

TEST(Downscale, ColumnOffsets) {
  // Offsets are in bytes: output column 1 takes source column 1 * 5 / 2 = 2, which starts at byte
  // 8.
  EXPECT_EQ(column_offsets(5, 2), (std::vector<std::size_t>{0, 8}));
  EXPECT_EQ(column_offsets(1, 2), (std::vector<std::size_t>{0, 0}));
  // The division must come before the factor 4, or the offset could land inside a pixel: 1599 *
  // 1920 / 1600 is 1918, so the byte is 7672.
  EXPECT_EQ(column_offsets(1920, 1600)[1599], std::size_t{1599 * 1920 / 1600 * 4});
}

}  // namespace
}  // namespace nuvik
