/*
 * Converts between raw bytes and their "%XX" form. Encoding asks in_percent_encode_set about each
 * byte and appends to a string the caller owns, which lets the URL parser feed it single
 * characters; decoding needs no set.
 */
#include "lib/net/url_percent_encoding.hpp"

#include "lib/net/url_text.hpp"

namespace nuvik::net::detail {

bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set) {
  // Holds for every set, so the cases below deal only with printable ASCII. '%' is in none of
  // them, which leaves existing escapes such as "%2F" as they are.
  if (byte < 0x20 || byte > 0x7E) return true;
  const char c = static_cast<char>(byte);
  switch (set) {
    case PercentEncodeSet::c0_control:
      return false;
    case PercentEncodeSet::fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case PercentEncodeSet::query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case PercentEncodeSet::special_query:
      return c == '\'' || in_percent_encode_set(byte, PercentEncodeSet::query);
    case PercentEncodeSet::path:
      return c == '?' || c == '`' || c == '{' || c == '}' || in_percent_encode_set(byte, PercentEncodeSet::query);
    case PercentEncodeSet::userinfo:
      return c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') || c == '|' ||
             in_percent_encode_set(byte, PercentEncodeSet::path);
  }
  return true;
}

void append_percent_encoded(std::string& out, char byte, PercentEncodeSet set) {
  const auto value = static_cast<unsigned char>(byte);
  if (!in_percent_encode_set(value, set)) {
    out += byte;
    return;
  }
  constexpr std::string_view kHex = "0123456789ABCDEF";
  out += '%';
  // The high half of the byte comes first: 0xE9 gives 'E', then '9'.
  out += kHex[value >> 4];
  out += kHex[value & 0xF];
}

std::string percent_encode(std::string_view utf8, PercentEncodeSet set) {
  std::string out;
  out.reserve(utf8.size());
  for (const char byte : utf8) append_percent_encoded(out, byte, set);
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at the end stays as it is.
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) &&
        is_ascii_hex_digit(text[i + 2])) {
      out += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      // Skips the two digits, so decoded output is not decoded again: "%2541" gives "%41".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace nuvik::net::detail
