/*
 * Makes pictures of four bytes per pixel with no padding between rows, either in one opaque colour
 * or filled with random bytes, alpha included. The random ones depend only on size and seed,
 * because the C++ standard fixes the output of mt19937.
 */
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace nuvik::testing {

// Packed BGRA pictures for the conversion tests.
inline std::vector<std::uint8_t> solid_bgra(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                                            std::uint8_t b) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = b;
    pixels[i + 1] = g;
    pixels[i + 2] = r;
    pixels[i + 3] = 255;
  }
  return pixels;
}

inline std::vector<std::uint8_t> random_bgra(std::uint32_t width, std::uint32_t height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random());
  return pixels;
}

}  // namespace nuvik::testing
