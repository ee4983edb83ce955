#pragma once

#include <cstdint>
#include <random>
#include <algorithm>
#include <vector>

namespace nuvik::bench {

// A desktop-like BGRA picture: light background, a title bar, lines of dark "glyphs"
// that scroll by two rows a frame, and a small box moving like a cursor.
inline std::vector<std::uint8_t> screen_like_frame(std::uint32_t width, std::uint32_t height, std::uint32_t frame) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 0xF4);
  auto fill = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, std::uint8_t b, std::uint8_t g,
                  std::uint8_t r) {
    for (std::uint32_t y = y0; y < std::min(height, y0 + h); ++y) {
      for (std::uint32_t x = x0; x < std::min(width, x0 + w); ++x) {
        std::uint8_t* p = pixels.data() + (std::size_t{y} * width + x) * 4;
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
    }
  };
  fill(0, 0, width, 32, 0x60, 0x40, 0x20);
  const std::uint32_t scroll = frame * 2;
  for (std::uint32_t line = 0; line * 20 < height + 20; ++line) {
    const std::uint32_t y = 48 + line * 20;
    if (y < scroll + 40) continue;
    std::mt19937 glyphs(line + scroll / 20 * 1000);
    for (std::uint32_t x = 40; x + 10 < width * 2 / 3; x += 9) {
      if (glyphs() % 6 == 0) continue;
      fill(x, y - scroll % 20, 7, 12, 0x30, 0x30, 0x30);
    }
  }
  fill((frame * 7) % width, (frame * 5) % height, 12, 18, 0, 0, 0);
  return pixels;
}

}  // namespace nuvik::bench
