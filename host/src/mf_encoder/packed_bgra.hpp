#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/result.hpp"

namespace nuvik {

// Both colour conversions read a packed BGRA picture with even width and height of at
// least 2 and exactly width * height * 4 bytes; any other frame is refused before a byte
// of it is read, since a short buffer would be read past its end.
Result<Unit> check_packed_bgra(std::uint32_t width, std::uint32_t height, std::size_t length);

}  // namespace nuvik
