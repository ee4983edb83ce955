#pragma once

#include <string>
#include <string_view>

#include "framework/result.hpp"

namespace nuvik::net::detail {

// The URL Standard's host parser over the host text of a URL (UTF-8). Answers the serialised
// host: an ASCII domain, dotted-decimal IPv4, "[...]" IPv6 or, when is_opaque (hosts of
// non-special schemes), the percent-encoded opaque host.
nuvik::Result<std::string> parse_host(std::string_view input, bool is_opaque);

// UTS 46 ToASCII with the URL Standard's options, then its forbidden domain code point check.
nuvik::Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace nuvik::net::detail
