/*
 * Carries the HTTP plugin's fetches over the host's HTTP client. send turns a fetch into a
 * net::HttpRequest, attaches a scope check for each address and starts it; the response is
 * converted back in the completion callback. A failure before the start is reported through done
 * at once, on the calling thread.
 */
#include "lib/app/http_transport.hpp"

#include "lib/net/http_status.hpp"
#include "lib/net/request_headers.hpp"
#include "lib/net/url.hpp"

#include <array>
#include <memory>
#include <utility>

namespace nuvik::app {
namespace {

constexpr std::array METHODS = {net::HttpMethod::kGet, net::HttpMethod::kPost, net::HttpMethod::kPut,
                                net::HttpMethod::kPatch, net::HttpMethod::kDelete};

Result<net::HttpMethod> method_of(std::string method) {
  // Only ASCII letters change, independent of locale: "get" becomes "GET" and matches, while
  // "head" becomes "HEAD", is not in METHODS and is quoted that way in the error.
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

Result<net::HttpRequest> request_of(framework::HttpFetchRequest fetch) {
  auto method = method_of(fetch.method);
  if (!method) return Error{method.error()};
  auto url = net::parse_url(fetch.url);
  if (!url) return error("invalid url: " + url.error());

  net::HttpRequest request;
  request.method = method.value();
  request.url = std::move(url.value());
  for (auto& [name, value] : fetch.headers) {
    // One forbidden header fails the whole fetch rather than being dropped. The check comes before
    // the moves below, which would leave name and value unspecified.
    if (net::is_forbidden_request_header(name, value)) return error("forbidden request header: " + name);
    request.headers.push_back({std::move(name), std::move(value)});
  }
  if (fetch.body) request.body = std::string(fetch.body->begin(), fetch.body->end());
  // The client gets the plugin's own limit of 16 MiB for the body.
  request.body_limit = kPluginBodyLimit;
  request.cancelled = std::move(fetch.cancelled);
  return request;
}

framework::HttpFetchResponse fetch_response_of(net::HttpResponse response, std::string url) {
  framework::HttpFetchResponse out;
  out.status = response.status;
  const std::string_view reason = net::reason_phrase(out.status);
  // reason_phrase marks an unknown code with text starting with '<'; the page gets an empty status
  // text then.
  out.status_text = reason.starts_with('<') ? std::string() : std::string(reason);  // none for an unknown code
  out.url = std::move(url);
  for (auto& header : response.headers) out.headers.emplace_back(std::move(header.name), std::move(header.value));
  out.body = std::move(response.body);
  return out;
}

void send(const net::AllowRule& rule, const net::HttpClientSource& clients, framework::HttpFetchRequest fetch,
          const framework::HttpTransport::Done& done) {
  // Copied out first, because the next statement moves fetch away.
  framework::ScopeCheck scope = fetch.scope;
  auto request = request_of(std::move(fetch));
  if (!request) return done(Error{request.error()});
  // Every hop is held to the scope; the last one admitted is the address that answered.
  auto answered_by = std::make_shared<std::string>();
  // answered_by is shared by this check and the completion callback, both of which can outlive
  // send. Each admitted hop overwrites it: if A redirects to B and both pass, the response carries
  // B's address. An empty scope refuses every address.
  request.value().admit_address = [scope = std::move(scope), answered_by](const net::Url& hop) -> Result<Unit> {
    std::string href = hop.href();
    if (!scope || !scope(href)) return error("url not allowed on the configured scope: " + href);
    *answered_by = std::move(href);
    return Unit{};
  };

  auto client = clients();
  if (!client) return done(Error{client.error()});
  client.value()->start(std::move(request.value()), rule, [answered_by, done](Result<net::HttpResponse> response) {
    if (!response) return done(Error{response.error()});
    done(fetch_response_of(std::move(response.value()), std::move(*answered_by)));
  });
}

}  // namespace

// The returned callbacks own the rule and the client source, so the transport does not depend on
// the caller's variables.
framework::HttpTransport http_transport(net::AllowRule rule, net::HttpClientSource clients) {
  return framework::HttpTransport{
      .serialise_url = serialise_url,
      .send = [rule = std::move(rule), clients = std::move(clients)](framework::HttpFetchRequest request,
                                                                      framework::HttpTransport::Done done) {
        send(rule, clients, std::move(request), done);
      },
  };
}

}  // namespace nuvik::app
