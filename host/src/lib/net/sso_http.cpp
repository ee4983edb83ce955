#include "lib/net/sso_http.hpp"

#include <array>
#include <cstdint>
#include <span>

#include "lib/net/encoding/encoding.hpp"
#include "lib/net/fetch_target.hpp"
#include "lib/net/media_type.hpp"

namespace nuvik::net {
namespace {

constexpr std::array<std::string_view, 3> kForwardedHeaders{"authorization", "content-type", "cookie"};

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

std::string decode_body(const HttpResponse& response) {
  std::string label = "utf-8";
  if (const std::string* content_type = response.first_header("content-type");
      content_type != nullptr && is_visible_ascii_header_value(*content_type)) {
    label = charset_of_media_type(*content_type).value_or(label);
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(response.body.data());
  return encoding::decode_with_label(std::span(data, response.body.size()), label);
}

}  // namespace

Result<SsoResponse> sso_http(const SsoRequest& request, std::string_view account_server_host,
                             const HttpClientSource& client_source) {
  auto url = checked_fetch_target(request.url, account_server_host);
  if (!url) return error(url.error());
  const std::string method = upper_ascii(request.method);
  if (method != "GET" && method != "POST") return error("不允许的方法: " + method);
  auto client = client_source();
  if (!client) return error(client.error());

  HttpRequest http;
  http.method = method == "POST" ? HttpMethod::kPost : HttpMethod::kGet;
  http.url = std::move(url.value());
  for (const auto& [name, value] : request.headers) {
    const std::string lower = lower_ascii(name);
    for (const std::string_view forwarded : kForwardedHeaders) {
      if (lower == forwarded) http.headers.push_back({lower, value});
    }
  }
  http.body = request.body;

  auto response = client.value()->send(std::move(http), account_server_host);
  if (!response) return error(response.error());

  SsoResponse reply;
  reply.status = response.value().status;
  reply.ok = reply.status >= 200 && reply.status <= 299;
  for (const HttpHeader& header : response.value().headers) {
    if (!is_visible_ascii_header_value(header.value)) continue;
    if (header.name == "set-cookie") reply.set_cookies.push_back(header.value);
    reply.headers[header.name] = header.value;
  }
  reply.body = decode_body(response.value());
  return reply;
}

Result<nlohmann::ordered_json> sso_http_json(const nlohmann::json& request, std::string_view account_server_host,
                                             const HttpClientSource& client_source) {
  auto decoded = sso_request_from_json(request);
  if (!decoded) return error(decoded.error());
  auto reply = sso_http(decoded.value(), account_server_host, client_source);
  if (!reply) return error(reply.error());
  return to_json(reply.value());
}

}  // namespace nuvik::net
