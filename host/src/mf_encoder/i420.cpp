#include "mf_encoder/i420.hpp"

#include "mf_encoder/packed_bgra.hpp"

namespace nuvik {

// The matrix weights are multiples of 1/256 and the block means multiples of 1/4, so
// the single-precision results are exact; the integer forms below give the same bytes
// (every result lies inside 0..255 and is non-negative, so truncation is a shift).
Result<std::vector<std::uint8_t>> bgra_to_i420(std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> bgra) {
  if (auto packed = check_packed_bgra(width, height, bgra.size()); !packed) return error(packed.error());
  const std::size_t w = width;
  const std::size_t luma_size = w * height;
  const std::size_t chroma_width = w / 2;
  const std::size_t chroma_size = chroma_width * (height / 2);
  std::vector<std::uint8_t> i420(luma_size + 2 * chroma_size);
  std::uint8_t* y_plane = i420.data();
  std::uint8_t* u_plane = y_plane + luma_size;
  std::uint8_t* v_plane = u_plane + chroma_size;
  const std::uint8_t* source = bgra.data();

  for (std::size_t row = 0; row < height; ++row) {
    const std::uint8_t* p = source + row * w * 4;
    std::uint8_t* y = y_plane + row * w;
    for (std::size_t x = 0; x < w; ++x) {
      const unsigned sum = 66u * p[x * 4 + 2] + 129u * p[x * 4 + 1] + 25u * p[x * 4];
      y[x] = static_cast<std::uint8_t>((sum >> 8) + 16);
    }
  }
  for (std::size_t row = 0; row < height / 2; ++row) {
    const std::uint8_t* top = source + row * 2 * w * 4;
    const std::uint8_t* bottom = top + w * 4;
    std::uint8_t* u = u_plane + row * chroma_width;
    std::uint8_t* v = v_plane + row * chroma_width;
    for (std::size_t x = 0; x < chroma_width; ++x) {
      const std::size_t o = x * 8;
      const int b = top[o] + top[o + 4] + bottom[o] + bottom[o + 4];
      const int g = top[o + 1] + top[o + 5] + bottom[o + 1] + bottom[o + 5];
      const int r = top[o + 2] + top[o + 6] + bottom[o + 2] + bottom[o + 6];
      // (weights over 256) x (sums over 4) + 128, with 128 * 1024 folded in.
      u[x] = static_cast<std::uint8_t>((-38 * r - 74 * g + 112 * b + 131072) >> 10);
      v[x] = static_cast<std::uint8_t>((112 * r - 94 * g - 18 * b + 131072) >> 10);
    }
  }
  return i420;
}

}  // namespace nuvik
