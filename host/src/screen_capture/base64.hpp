#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace nuvik {

// Standard base64 (A-Z, a-z, 0-9, "+", "/") with "=" padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace nuvik
