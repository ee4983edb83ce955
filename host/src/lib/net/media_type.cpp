/*
 * Finds the charset in one scan from left to right, shrinking a view from the front as the type,
 * the subtype and then each parameter are consumed.
 */
#include "lib/net/media_type.hpp"

#include <algorithm>

#include "lib/net/http_syntax.hpp"
#include "lib/net/url_text.hpp"

namespace nuvik::net {

std::optional<std::string> charset_of_media_type(std::string_view content_type) {
  std::string_view rest = trim_http_whitespace(content_type);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos || !is_http_token(rest.substr(0, slash))) return std::nullopt;
  rest.remove_prefix(slash + 1);
  const auto end_of_subtype = rest.find(';');
  if (!is_http_token(trim_http_whitespace(rest.substr(0, end_of_subtype)))) return std::nullopt;
  if (end_of_subtype == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(end_of_subtype + 1);

  while (!rest.empty()) {
    // With only whitespace left the search gives npos; min turns that into dropping the rest, as
    // remove_prefix may not pass the end.
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t\r\n")));
    const auto name_end = rest.find_first_of(";=");
    const std::string name = detail::ascii_lowercase(rest.substr(0, name_end));
    if (name_end == std::string_view::npos) break;
    // A parameter without '=' is skipped: in "text/html; foo; charset=gbk" the scan drops "foo;"
    // and goes on.
    if (rest[name_end] == ';') {
      rest.remove_prefix(name_end + 1);
      continue;
    }
    rest.remove_prefix(name_end + 1);
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      rest.remove_prefix(1);
      while (!rest.empty() && rest.front() != '"') {
        // A backslash gives way to the character after it, so an escaped quote does not end the
        // value.
        if (rest.front() == '\\' && rest.size() > 1) rest.remove_prefix(1);
        value.push_back(rest.front());
        rest.remove_prefix(1);
      }
      const auto next = rest.find(';');
      rest.remove_prefix(next == std::string_view::npos ? rest.size() : next + 1);
    } else {
      const auto value_end = rest.find(';');
      value = std::string(trim_http_whitespace(rest.substr(0, value_end)));
      rest.remove_prefix(value_end == std::string_view::npos ? rest.size() : value_end + 1);
      // An empty plain value does not count and a later charset can still win; a quoted empty one
      // is returned.
      if (value.empty()) continue;
    }
    if (name == "charset") return value;
  }
  return std::nullopt;
}

}  // namespace nuvik::net
