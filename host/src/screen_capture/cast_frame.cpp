#include "screen_capture/cast_frame.hpp"

#include <bit>
#include <cstring>

namespace nuvik::pipewire {

namespace {

// The alpha byte (the fourth in memory) of a pixel read as one word.
constexpr std::uint32_t kAlphaMask = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

void copy_row(const std::uint8_t* source, std::uint8_t* target, std::uint32_t width, CastLayout layout) {
  switch (layout) {
    case CastLayout::bgra:
      std::memcpy(target, source, std::size_t{width} * 4);
      return;
    case CastLayout::bgrx:
      // Word by word, so that the compiler makes one vector operation of several pixels.
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, source + std::size_t{x} * 4, 4);
        pixel |= kAlphaMask;
        std::memcpy(target + std::size_t{x} * 4, &pixel, 4);
      }
      return;
    case CastLayout::rgbx:
    case CastLayout::rgba: {
      const bool opaque = layout == CastLayout::rgbx;
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* in = source + std::size_t{x} * 4;
        std::uint8_t* out = target + std::size_t{x} * 4;
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = opaque ? 0xFF : in[3];
      }
      return;
    }
  }
}

}  // namespace

bool copy_cast_frame(const CastChunk& chunk, const CastPicture& picture, CapturedFrame& frame) {
  if (chunk.corrupted || chunk.size == 0 || chunk.data == nullptr || chunk.max_size == 0) return false;
  if (picture.width == 0 || picture.height == 0) return false;
  const std::uint64_t row_bytes = std::uint64_t{picture.width} * 4;
  const std::uint64_t stride = chunk.stride == 0 ? row_bytes : static_cast<std::uint64_t>(chunk.stride);
  if (chunk.stride < 0 || stride < row_bytes) return false;
  // The last row needs no padding after it.
  const std::uint64_t needed = stride * (picture.height - 1) + row_bytes;
  const std::uint64_t offset = chunk.offset % chunk.max_size;
  if (chunk.size < needed || offset + needed > chunk.max_size) return false;

  frame.width = picture.width;
  frame.height = picture.height;
  frame.still = false;
  frame.pixels.resize(static_cast<std::size_t>(row_bytes * picture.height));
  const std::uint8_t* source = chunk.data + offset;
  std::uint8_t* target = frame.pixels.data();
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    copy_row(source + y * stride, target + y * row_bytes, picture.width, picture.layout);
  }
  return true;
}

}  // namespace nuvik::pipewire
