#include "lib/desktop/unread_dot.hpp"

#include <algorithm>
#include <cmath>

namespace nuvik::desktop {

config::RgbaImage unread_dot() {
  constexpr float centre = 15.5F;
  constexpr float radius = 15.0F;
  config::RgbaImage image{UNREAD_DOT_SIZE, UNREAD_DOT_SIZE,
                          std::vector<std::uint8_t>(static_cast<std::size_t>(UNREAD_DOT_SIZE) * UNREAD_DOT_SIZE * 4, 0)};
  for (int y = 0; y < UNREAD_DOT_SIZE; ++y) {
    for (int x = 0; x < UNREAD_DOT_SIZE; ++x) {
      const float dx = static_cast<float>(x) - centre;
      const float dy = static_cast<float>(y) - centre;
      const float distance = std::sqrt(dx * dx + dy * dy);
      // A one-pixel linear edge around the disc.
      const float coverage = std::clamp(radius - distance + 0.5F, 0.0F, 1.0F);
      const auto alpha = static_cast<std::uint8_t>(std::clamp(coverage * 255.0F, 0.0F, 255.0F));
      if (alpha == 0) continue;
      std::uint8_t* pixel = &image.rgba[image.offset(x, y)];
      pixel[0] = 245;
      pixel[1] = 74;
      pixel[2] = 69;
      pixel[3] = alpha;
    }
  }
  return image;
}

std::optional<config::RgbaImage> unread_overlay(std::uint32_t count) {
  if (count == 0) return std::nullopt;
  return unread_dot();
}

}  // namespace nuvik::desktop
