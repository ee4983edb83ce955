#pragma once

#include <cstdint>
#include <vector>

namespace nuvik {

// One captured picture: 4 bytes per pixel (blue, green, red, alpha), rows top to
// bottom; the row stride is pixels.size() / height and may exceed width * 4.
struct CapturedFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  // Nothing on the source changed since the grab before: the same picture again.
  bool still = false;

  [[nodiscard]] bool empty() const { return width == 0 || height == 0; }
};

}  // namespace nuvik
