#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/result.hpp"

namespace nuvik::net::detail {

// Whether an ASCII domain's last label is a number, which makes the host an IPv4 address
// (or an invalid one) rather than a domain.
bool ends_in_a_number(std::string_view domain);

// Accepts every IPv4 spelling the URL Standard does: one to four parts, each decimal, octal
// ("0" prefix) or hexadecimal ("0x" prefix), the last part filling the remaining bytes.
nuvik::Result<std::uint32_t> parse_ipv4(std::string_view text);
std::string serialize_ipv4(std::uint32_t address);

using Ipv6Address = std::array<std::uint16_t, 8>;

// The text between the brackets: hex pieces, one "::" compression, an optional trailing
// dotted IPv4 part.
nuvik::Result<Ipv6Address> parse_ipv6(std::string_view text);
// Lower-case hex, the first longest run of two or more zero pieces compressed; no brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace nuvik::net::detail
