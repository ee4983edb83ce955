#pragma once

#include <string>
#include <string_view>

namespace nuvik::net::detail {

// The percent-encode sets the URL parser uses. Each holds the C0 control set; special-query and
// path extend query, and userinfo extends path.
enum class PercentEncodeSet { c0_control, fragment, query, special_query, path, userinfo };

bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set);

// Appends one byte of UTF-8 text, as "%XX" when the set holds it. Working per byte is the
// same as UTF-8 percent-encoding per code point, since every set holds all non-ASCII.
void append_percent_encoded(std::string& out, char byte, PercentEncodeSet set);
std::string percent_encode(std::string_view utf8, PercentEncodeSet set);

// Turns each "%XX" (two hex digits) into its byte; other bytes, stray '%' included, stay.
std::string percent_decode(std::string_view text);

}  // namespace nuvik::net::detail
