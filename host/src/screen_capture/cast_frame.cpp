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

// Whether the row already holds the source row as copy_row writes it. Every pixel is looked at,
// without stopping at the first that differs, so that the compiler makes vector operations of it.
bool row_matches(const std::uint8_t* source, const std::uint8_t* target, std::uint32_t width, CastLayout layout) {
  switch (layout) {
    case CastLayout::bgra:
      return std::memcmp(source, target, std::size_t{width} * 4) == 0;
    case CastLayout::bgrx: {
      std::uint32_t differs = 0;
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint32_t pixel = 0;
        std::uint32_t kept = 0;
        std::memcpy(&pixel, source + std::size_t{x} * 4, 4);
        std::memcpy(&kept, target + std::size_t{x} * 4, 4);
        differs |= (pixel | kAlphaMask) ^ kept;
      }
      return differs == 0;
    }
    case CastLayout::rgbx:
    case CastLayout::rgba: {
      const bool opaque = layout == CastLayout::rgbx;
      unsigned differs = 0;
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* in = source + std::size_t{x} * 4;
        const std::uint8_t* kept = target + std::size_t{x} * 4;
        differs |= static_cast<unsigned>(in[2] ^ kept[0]) | static_cast<unsigned>(in[1] ^ kept[1]) |
                   static_cast<unsigned>(in[0] ^ kept[2]) | static_cast<unsigned>((opaque ? 0xFF : in[3]) ^ kept[3]);
      }
      return differs == 0;
    }
  }
  return false;
}

}  // namespace

CastCopy copy_cast_frame(const CastChunk& chunk, const CastPicture& picture, CapturedFrame& frame) {
  if (chunk.corrupted || chunk.size == 0 || chunk.data == nullptr || chunk.max_size == 0) return CastCopy::none;
  if (picture.width == 0 || picture.height == 0) return CastCopy::none;
  const std::uint64_t row_bytes = std::uint64_t{picture.width} * 4;
  const std::uint64_t stride = chunk.stride == 0 ? row_bytes : static_cast<std::uint64_t>(chunk.stride);
  if (chunk.stride < 0 || stride < row_bytes) return CastCopy::none;
  // The last row needs no padding after it.
  const std::uint64_t needed = stride * (picture.height - 1) + row_bytes;
  const std::uint64_t offset = chunk.offset % chunk.max_size;
  if (chunk.size < needed || offset + needed > chunk.max_size) return CastCopy::none;

  const auto size = static_cast<std::size_t>(row_bytes * picture.height);
  // Rows are compared only with a picture of the same size; memory given for a new one holds
  // nothing to compare with.
  const bool compare = frame.width == picture.width && frame.height == picture.height && frame.pixels.size() == size;
  frame.width = picture.width;
  frame.height = picture.height;
  frame.still = false;
  frame.pixels.resize(size);
  const std::uint8_t* source = chunk.data + offset;
  std::uint8_t* target = frame.pixels.data();
  bool changed = !compare;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const std::uint8_t* row = source + y * stride;
    std::uint8_t* kept = target + y * row_bytes;
    if (compare && row_matches(row, kept, picture.width, picture.layout)) continue;
    copy_row(row, kept, picture.width, picture.layout);
    changed = true;
  }
  return changed ? CastCopy::changed : CastCopy::unchanged;
}

}  // namespace nuvik::pipewire
