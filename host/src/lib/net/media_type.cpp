#include "lib/net/media_type.hpp"

namespace nuvik::net {
namespace {

bool is_http_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_token_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_http_whitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_http_whitespace(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

}  // namespace

std::optional<std::string> charset_of_media_type(std::string_view content_type) {
  std::string_view rest = trim(content_type);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos || !is_token(rest.substr(0, slash))) return std::nullopt;
  rest.remove_prefix(slash + 1);
  const auto end_of_subtype = rest.find(';');
  if (!is_token(trim(rest.substr(0, end_of_subtype)))) return std::nullopt;
  if (end_of_subtype == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(end_of_subtype + 1);

  while (!rest.empty()) {
    while (!rest.empty() && is_http_whitespace(rest.front())) rest.remove_prefix(1);
    const auto name_end = rest.find_first_of(";=");
    const std::string name = lower(rest.substr(0, name_end));
    if (name_end == std::string_view::npos) break;
    if (rest[name_end] == ';') {
      rest.remove_prefix(name_end + 1);
      continue;
    }
    rest.remove_prefix(name_end + 1);
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      rest.remove_prefix(1);
      while (!rest.empty() && rest.front() != '"') {
        if (rest.front() == '\\' && rest.size() > 1) rest.remove_prefix(1);
        value.push_back(rest.front());
        rest.remove_prefix(1);
      }
      const auto next = rest.find(';');
      rest.remove_prefix(next == std::string_view::npos ? rest.size() : next + 1);
    } else {
      const auto value_end = rest.find(';');
      value = std::string(trim(rest.substr(0, value_end)));
      rest.remove_prefix(value_end == std::string_view::npos ? rest.size() : value_end + 1);
      if (value.empty()) continue;
    }
    if (name == "charset") return value;
  }
  return std::nullopt;
}

}  // namespace nuvik::net
