#include "lib/app/http_transport.hpp"

#include "lib/net/http_status.hpp"
#include "lib/net/url.hpp"

#include <array>
#include <memory>
#include <utility>

namespace nuvik::app {
namespace {

constexpr std::array METHODS = {net::HttpMethod::kGet, net::HttpMethod::kPost, net::HttpMethod::kPut,
                                net::HttpMethod::kPatch, net::HttpMethod::kDelete};

Result<net::HttpMethod> method_of(std::string method) {
  for (char& c : method) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (const net::HttpMethod known : METHODS) {
    if (net::method_text(known) == method) return known;
  }
  return error("unsupported HTTP method " + method);
}

Result<std::string> serialise_url(std::string_view address) {
  auto url = net::parse_url(address);
  if (!url) return error("invalid url: " + url.error());
  return url.value().href();
}

Result<framework::HttpFetchResponse> send(const std::string& account_server_host,
                                          const net::HttpClientSource& clients,
                                          const framework::HttpFetchRequest& fetch) {
  auto method = method_of(fetch.method);
  if (!method) return Error{method.error()};
  auto url = net::parse_url(fetch.url);
  if (!url) return error("invalid url: " + url.error());

  net::HttpRequest request;
  request.method = method.value();
  request.url = std::move(url.value());
  for (const auto& [name, value] : fetch.headers) request.headers.push_back({name, value});
  if (fetch.body) request.body = std::string(fetch.body->begin(), fetch.body->end());
  request.cancelled = fetch.cancelled;
  // Every hop is held to the scope; the last one admitted is the address that answered.
  auto answered_by = std::make_shared<std::string>();
  request.admit_address = [scope = fetch.scope, answered_by](const net::Url& hop) -> Result<Unit> {
    std::string href = hop.href();
    if (!scope || !scope(href)) return error("url not allowed on the configured scope: " + href);
    *answered_by = std::move(href);
    return Unit{};
  };

  auto client = clients();
  if (!client) return Error{client.error()};
  auto response = client.value()->send(std::move(request), account_server_host);
  if (!response) return Error{response.error()};

  framework::HttpFetchResponse out;
  out.status = response.value().status;
  const std::string_view reason = net::reason_phrase(out.status);
  out.status_text = reason.starts_with('<') ? std::string() : std::string(reason);  // none for an unknown code
  out.url = *answered_by;
  for (auto& header : response.value().headers) out.headers.emplace_back(std::move(header.name), std::move(header.value));
  const std::string& body = response.value().body;
  out.body.assign(body.begin(), body.end());
  return out;
}

}  // namespace

framework::HttpTransport http_transport(std::string account_server_host, net::HttpClientSource clients) {
  return framework::HttpTransport{
      .serialise_url = serialise_url,
      .send = [host = std::move(account_server_host), clients = std::move(clients)](
                  const framework::HttpFetchRequest& request) { return send(host, clients, request); },
  };
}

}  // namespace nuvik::app
