#include "mf_encoder/packed_bgra.hpp"

#include <string>

namespace nuvik {

Result<Unit> check_packed_bgra(std::uint32_t width, std::uint32_t height, std::size_t length) {
  const bool even_size = width >= 2 && height >= 2 && width % 2 == 0 && height % 2 == 0;
  // Compared through the pixel count, which fits 64 bits where its byte count may not.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (even_size && length % 4 == 0 && length / 4 == pixels) return Unit{};
  return error("帧尺寸与数据长度不符: " + std::to_string(width) + "x" + std::to_string(height) + ", " +
               std::to_string(length) + " 字节");
}

}  // namespace nuvik
