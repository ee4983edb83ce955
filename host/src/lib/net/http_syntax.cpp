/*
 * Two small character-level checks on header text: one tests a whole string as a token, the other
 * returns a trimmed view into the caller's buffer, which must outlive it.
 */
#include "lib/net/http_syntax.hpp"

#include "lib/net/url_text.hpp"

namespace nuvik::net {

bool is_http_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!detail::is_ascii_alphanumeric(c) && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::string_view trim_http_whitespace(std::string_view text) {
  constexpr std::string_view kWhitespace = " \t\r\n";
  const auto first = text.find_first_not_of(kWhitespace);
  // Empty or all whitespace: npos must not reach substr, which would throw.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
}

}  // namespace nuvik::net
