#pragma once

#include <string>
#include <string_view>

namespace nuvik::net::detail {

// Decodes bytes as UTF-8 the way the Encoding Standard does (each maximal invalid subpart
// becomes U+FFFD, a BOM is kept) and answers the result as well-formed UTF-8.
std::string to_well_formed_utf8(std::string_view bytes);

constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alphanumeric(int c) { return is_ascii_digit(c) || is_ascii_alpha(c); }
constexpr bool is_ascii_hex_digit(int c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr int hex_digit_value(int c) {
  if (is_ascii_digit(c)) return c - '0';
  return ascii_lower(static_cast<char>(c)) - 'a' + 10;
}

std::string ascii_lowercase(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace nuvik::net::detail
