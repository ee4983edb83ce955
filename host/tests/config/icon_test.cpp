#include "config/icon.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DefaultWindowIcon, Is32By32Rgba) {
  const auto icon = nuvik::config::default_window_icon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  EXPECT_EQ(icon.rgba.size(), 4096U);
}

TEST(DefaultWindowIcon, OpaqueMarkWithTransparentCornersAndWhiteStrokes) {
  const auto icon = nuvik::config::default_window_icon();
  const auto alpha = [&](int x, int y) { return icon.rgba[icon.offset(x, y) + 3]; };
  // Rounded corners stay clear; the body is opaque.
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 3), 255);
  EXPECT_EQ(alpha(3, 16), 255);
  // On the left stroke of the mark the pixel is white, off it the background is blue.
  const auto* on_stroke = &icon.rgba[icon.offset(10, 16)];
  EXPECT_EQ(on_stroke[0], 255);
  EXPECT_EQ(on_stroke[1], 255);
  EXPECT_EQ(on_stroke[2], 255);
  const auto* background = &icon.rgba[icon.offset(4, 16)];
  EXPECT_LT(background[0], background[2]);
}

}  // namespace
