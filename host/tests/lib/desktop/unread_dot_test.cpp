#include "lib/desktop/unread_dot.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using nuvik::desktop::unread_dot;

int alpha_at(const nuvik::config::RgbaImage& image, int x, int y) { return image.rgba[image.offset(x, y) + 3]; }

TEST(UnreadDot, Is32By32Rgba) {
  const auto dot = unread_dot();
  EXPECT_EQ(dot.width, 32);
  EXPECT_EQ(dot.height, 32);
  EXPECT_EQ(dot.rgba.size(), 4096U);
}

TEST(UnreadDot, AlphaAtKnownPixels) {
  const auto dot = unread_dot();
  struct Case {
    int x;
    int y;
    int alpha;
  };
  const Case cases[] = {
      {0, 0, 0},     {4, 4, 0},     {0, 15, 0},    {15, 15, 255}, {16, 16, 255},
      {1, 15, 252},  {15, 1, 252},  {30, 15, 252}, {5, 5, 165},   {26, 26, 165},
  };
  for (const auto& c : cases) EXPECT_EQ(alpha_at(dot, c.x, c.y), c.alpha) << c.x << "," << c.y;
}

TEST(UnreadDot, Row15) {
  const auto dot = unread_dot();
  std::vector<int> row;
  for (int x = 0; x < 32; ++x) row.push_back(alpha_at(dot, x, 15));
  std::vector<int> expected = {0, 252};
  expected.insert(expected.end(), 28, 255);
  expected.push_back(252);
  expected.push_back(0);
  EXPECT_EQ(row, expected);
}

TEST(UnreadDot, PixelCountsAndColours) {
  const auto dot = unread_dot();
  int opaque = 0;
  int partial = 0;
  int transparent = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t* pixel = &dot.rgba[dot.offset(x, y)];
      if (pixel[3] == 0) {
        ++transparent;
        EXPECT_EQ(pixel[0] | pixel[1] | pixel[2], 0) << x << "," << y;
        continue;
      }
      pixel[3] == 255 ? ++opaque : ++partial;
      // Straight alpha: the colour stays full at the edge.
      EXPECT_EQ(pixel[0], 245);
      EXPECT_EQ(pixel[1], 74);
      EXPECT_EQ(pixel[2], 69);
    }
  }
  EXPECT_EQ(opaque, 648);
  EXPECT_EQ(partial, 92);
  EXPECT_EQ(transparent, 284);
}

TEST(UnreadOverlay, NothingAtZeroAndTheSameDotForEveryPositiveCount) {
  EXPECT_FALSE(nuvik::desktop::unread_overlay(0).has_value());
  const auto one = nuvik::desktop::unread_overlay(1);
  const auto most = nuvik::desktop::unread_overlay(4'294'967'295U);
  ASSERT_TRUE(one && most);
  EXPECT_EQ(one->rgba, most->rgba);
  EXPECT_EQ(one->rgba, unread_dot().rgba);
}

}  // namespace
