/*
 * Draws the icon by computing, for each pixel centre, its distance to the rounded square and to
 * the nearest stroke of the letter. Both distances become coverage between 0 and 1: the first sets
 * alpha, the second mixes the gradient towards white. The shape coordinates are absolute pixels,
 * so they do not follow a change of DEFAULT_ICON_SIZE.
 */
#include "config/icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace nuvik::config {
namespace {

struct Point {
  float x;
  float y;
};

float clamp01(float value) { return std::clamp(value, 0.0F, 1.0F); }

// Signed distance from p to a square of half-size `half` centred at `centre`, whose
// corners are rounded with `radius`; negative inside.
float rounded_square_distance(Point p, Point centre, float half, float radius) {
  const float qx = std::abs(p.x - centre.x) - (half - radius);
  const float qy = std::abs(p.y - centre.y) - (half - radius);
  const float outside = std::hypot(std::max(qx, 0.0F), std::max(qy, 0.0F));
  const float inside = std::min(std::max(qx, qy), 0.0F);
  return outside + inside - radius;
}

// Projects p onto the line and clamps t to the ends, which rounds the stroke tips. The points a
// and b must differ, or the division is 0 by 0.
float segment_distance(Point p, Point a, Point b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float t = clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

std::uint8_t channel(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0F, 255.0F))); }

}  // namespace

// A white "N" on a rounded blue square, anti-aliased with a one-pixel edge.
RgbaImage default_window_icon() {
  constexpr int size = DEFAULT_ICON_SIZE;
  constexpr Point centre{16.0F, 16.0F};
  constexpr float stroke_half_width = 1.9F;
  constexpr std::array<std::array<Point, 2>, 3> strokes{{
      {{{10.5F, 9.5F}, {10.5F, 22.5F}}},
      {{{10.5F, 9.5F}, {21.5F, 22.5F}}},
      {{{21.5F, 9.5F}, {21.5F, 22.5F}}},
  }};
  constexpr std::array<float, 3> top{72.0F, 146.0F, 255.0F};
  constexpr std::array<float, 3> bottom{37.0F, 99.0F, 235.0F};

  RgbaImage image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 0)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Point p{static_cast<float>(x) + 0.5F, static_cast<float>(y) + 0.5F};
      const float shape = clamp01(0.5F - rounded_square_distance(p, centre, 15.0F, 7.0F));
      // Skipped pixels keep the zeros the image was filled with and stay fully transparent.
      if (shape <= 0.0F) continue;
      float nearest = 1e9F;
      for (const auto& stroke : strokes) nearest = std::min(nearest, segment_distance(p, stroke[0], stroke[1]));
      // With a half width of 1.9, a pixel is fully white up to a distance of 1.4, half white at
      // 1.9 and untouched from 2.4.
      const float mark = clamp01(stroke_half_width - nearest + 0.5F);
      const float blend = p.y / static_cast<float>(size);
      const std::size_t at = image.offset(x, y);
      for (std::size_t c = 0; c < 3; ++c) {
        const float base = top[c] + (bottom[c] - top[c]) * blend;
        image.rgba[at + c] = channel(base + (255.0F - base) * mark);
      }
      // Coverage goes into alpha alone; the colour is not multiplied by it.
      image.rgba[at + 3] = channel(shape * 255.0F);
    }
  }
  return image;
}

}  // namespace nuvik::config
