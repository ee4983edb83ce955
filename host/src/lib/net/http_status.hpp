#pragma once

#include <cstdint>
#include <string_view>

namespace nuvik::net {

// The standard reason phrase of a status code ("Not Found" for 404), or "<unknown status code>".
std::string_view reason_phrase(std::uint16_t status);

}  // namespace nuvik::net
