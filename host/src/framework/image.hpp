#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nuvik::framework {

// Straight-alpha RGBA pixels, rows top to bottom, 4 bytes per pixel, no row padding.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  [[nodiscard]] std::size_t offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
};

}  // namespace nuvik::framework
