#include <gtest/gtest.h>

#include "mf_encoder/i420.hpp"
#include "mf_encoder/nv12.hpp"

namespace nuvik {
namespace {

// Both conversions refuse a frame that is not packed BGRA of its even size, whatever the
// buffer holds, and leave a kept output buffer as it was.
TEST(PackedBgra, ConversionsRefuseFramesThatDoNotMatchTheirSize) {
  struct Case {
    std::uint32_t width, height;
    std::size_t length;
    const char* error;
  };
  const Case cases[] = {
      {4, 4, 4 * 4 * 4 - 4, "帧尺寸与数据长度不符: 4x4, 60 字节"},               // one pixel short
      {64, 32, 64 * 4 - 1, "帧尺寸与数据长度不符: 64x32, 255 字节"},             // not even one row
      {4, 4, 0, "帧尺寸与数据长度不符: 4x4, 0 字节"},                            // empty buffer
      {4, 4, 4 * 4 * 4 + 16, "帧尺寸与数据长度不符: 4x4, 80 字节"},              // padded rows
      {3, 2, 3 * 2 * 4, "帧尺寸与数据长度不符: 3x2, 24 字节"},                   // odd width
      {2, 5, 2 * 5 * 4, "帧尺寸与数据长度不符: 2x5, 40 字节"},                   // odd height
      {0, 0, 0, "帧尺寸与数据长度不符: 0x0, 0 字节"},                            // zero size
      {0, 4, 0, "帧尺寸与数据长度不符: 0x4, 0 字节"},
      {4, 0, 16, "帧尺寸与数据长度不符: 4x0, 16 字节"},
      {4294967294u, 4294967294u, 16, "帧尺寸与数据长度不符: 4294967294x4294967294, 16 字节"},  // 64-bit byte count overflows
  };
  RowWorkerPool pool(2);
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bgra(c.length, 0x80);
    std::vector<std::uint8_t> nv12(6, 7);
    const Result<Unit> converted = bgra_to_nv12(c.width, c.height, bgra, pool, nv12);
    ASSERT_FALSE(converted) << c.error;
    EXPECT_EQ(converted.error(), c.error);
    EXPECT_EQ(nv12, std::vector<std::uint8_t>(6, 7)) << c.error;
    std::vector<std::uint8_t> i420(6, 7);
    const Result<Unit> planar = bgra_to_i420(c.width, c.height, bgra, pool, i420);
    ASSERT_FALSE(planar) << c.error;
    EXPECT_EQ(planar.error(), c.error);
    EXPECT_EQ(i420, std::vector<std::uint8_t>(6, 7)) << c.error;
  }
  // The smallest frame that fits is taken by both.
  const std::vector<std::uint8_t> smallest(2 * 2 * 4, 0);
  std::vector<std::uint8_t> nv12;
  EXPECT_TRUE(bgra_to_nv12(2, 2, smallest, pool, nv12));
  EXPECT_EQ(nv12.size(), 6U);
  std::vector<std::uint8_t> i420;
  EXPECT_TRUE(bgra_to_i420(2, 2, smallest, pool, i420));
  EXPECT_EQ(i420.size(), 6U);
}

}  // namespace
}  // namespace nuvik
