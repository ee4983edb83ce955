/*
 * Carries one sign-on request through an HTTP client. The address, the method and the client are
 * settled before a transfer starts, and each refusal returns right after calling done, which keeps
 * that to one call. The transfer's callback then turns the response into an SsoResponse.
 */
#include "lib/net/sso_http.hpp"

#include <array>
#include <cstdint>
#include <span>

#include "lib/net/encoding/encoding.hpp"
#include "lib/net/fetch_target.hpp"
#include "lib/net/media_type.hpp"
#include "lib/net/url_text.hpp"

namespace nuvik::net {
namespace {

constexpr std::array<std::string_view, 3> kForwardedHeaders{"authorization", "content-type", "cookie"};

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

// Falls back to UTF-8 when Content-Type is absent, fails the visible ASCII check or names no
// charset.
std::string decode_body(const HttpResponse& response) {
  std::string label = "utf-8";
  if (const std::string* content_type = response.first_header("content-type");
      content_type != nullptr && is_visible_ascii_header_value(*content_type)) {
    label = charset_of_media_type(*content_type).value_or(label);
  }
  return encoding::decode_with_label(std::span(response.body.data(), response.body.size()), label);
}

SsoResponse reply_of(const HttpResponse& response) {
  SsoResponse reply;
  reply.status = response.status;
  reply.ok = reply.status >= 200 && reply.status <= 299;
  for (const HttpHeader& header : response.headers) {
    // A value that fails this check is left out of both the headers and the cookie list.
    if (!is_visible_ascii_header_value(header.value)) continue;
    if (header.name == "set-cookie") reply.set_cookies.push_back(header.value);
    // Assignment lets a later header replace an earlier one of the same name: of two Set-Cookie
    // headers the map keeps the second, while set_cookies holds both.
    reply.headers[header.name] = header.value;
  }
  reply.body = decode_body(response);
  return reply;
}

}  // namespace

void sso_http(const SsoRequest& request, const AllowRule& rule, const HttpClientSource& client_source, SsoDone done) {
  auto url = checked_fetch_target(request.url, rule);
  if (!url) return done(error(url.error()));
  const std::string method = upper_ascii(request.method);
  if (method != "GET" && method != "POST") return done(error("不允许的方法: " + method));
  auto client = client_source();
  if (!client) return done(error(client.error()));

  HttpRequest http;
  http.method = method == "POST" ? HttpMethod::kPost : HttpMethod::kGet;
  http.url = std::move(url.value());
  for (const auto& [name, value] : request.headers) {
    const std::string lower = detail::ascii_lowercase(name);
    for (const std::string_view forwarded : kForwardedHeaders) {
      // Other headers are dropped without failing the request.
      if (lower == forwarded) http.headers.push_back({lower, value});
    }
  }
  http.body = request.body;
  http.body_limit = kSsoBodyLimit;
  // The callback owns done and holds no reference to this call's arguments, which may be gone by
  // the time the network thread runs it.
  client.value()->start(std::move(http), rule, [done = std::move(done)](Result<HttpResponse> response) {
    if (!response) return done(error(response.error()));
    done(reply_of(response.value()));
  });
}

}  // namespace nuvik::net
