#pragma once

#include <cstdint>
#include <vector>

namespace nuvik::framework {

// Straight-alpha RGBA pixels, rows top to bottom, no row padding.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

}  // namespace nuvik::framework
