/*
 * Decides whether a request header has valid syntax and whether its name is off limits. The lookup
 * lower-cases the name once, tries exact names and then prefixes, and reads the value only for the
 * method override names.
 */
#include "lib/net/request_headers.hpp"

#include <array>

#include "lib/net/http_syntax.hpp"
#include "lib/net/url_text.hpp"

namespace nuvik::net {
namespace {

// Entries must be lower case, since is_one_of compares them exactly with a lower-cased name. Raise
// the array size with each added name, or it will not compile.
constexpr std::array<std::string_view, 21> kForbiddenNames{
    "accept-charset", "accept-encoding", "access-control-request-headers", "access-control-request-method",
    "connection",     "content-length",  "cookie",                         "cookie2",
    "date",           "dnt",             "expect",                         "host",
    "keep-alive",     "origin",          "referer",                        "set-cookie",
    "te",             "trailer",         "transfer-encoding",              "upgrade",
    "via"};

constexpr std::array<std::string_view, 3> kMethodOverrides{"x-http-method", "x-http-method-override",
                                                           "x-method-override"};

constexpr std::array<std::string_view, 3> kForbiddenMethods{"connect", "trace", "track"};

// Whether a comma-separated list of methods names one a page may not ask for.
bool names_forbidden_method(std::string_view list) {
  // "GET, trace" yields "GET", then " trace", which matches once trimmed. The last item has no
  // comma, so npos makes substr take all that is left.
  while (true) {
    const auto comma = list.find(',');
    const std::string_view method = trim_http_whitespace(list.substr(0, comma));
    for (const std::string_view forbidden : kForbiddenMethods) {
      if (detail::ascii_iequals(method, forbidden)) return true;
    }
    if (comma == std::string_view::npos) return false;
    list.remove_prefix(comma + 1);
  }
}

template <std::size_t N>
bool is_one_of(const std::string& lower, const std::array<std::string_view, N>& names) {
  for (const std::string_view name : names) {
    if (lower == name) return true;
  }
  return false;
}

}  // namespace

bool is_header_name(std::string_view name) { return is_http_token(name); }

bool is_header_value_allowed(std::string_view value) {
  for (const char c : value) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the test against
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return false;
  }
  return true;
}

bool is_forbidden_request_header(std::string_view name, std::string_view value) {
  const std::string lower = detail::ascii_lowercase(name);
  if (is_one_of(lower, kForbiddenNames)) return true;
  if (lower.starts_with("proxy-") || lower.starts_with("sec-")) return true;
  // An override is refused for its value alone: "PUT" passes, "PUT, TRACE" does not.
  return is_one_of(lower, kMethodOverrides) && names_forbidden_method(value);
}

}  // namespace nuvik::net
