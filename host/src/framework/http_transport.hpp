#pragma once

#include "framework/context.hpp"
#include "framework/result.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuvik::framework {

using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

// One request of the HTTP plugin, as the page described it, after its address passed the
// call's scope.
struct HttpFetchRequest {
  std::string method;  // as the page wrote it
  std::string url;     // serialised
  HttpHeaderList headers;
  std::optional<std::vector<std::uint8_t>> body;
  // The call's scopes: every address the transport requests (each redirect hop too)
  // must pass it.
  ScopeCheck scope;
  // Set when the page cancels the request; the transport gives up as soon as it can.
  std::shared_ptr<const std::atomic<bool>> cancelled;
};

struct HttpFetchResponse {
  std::uint16_t status = 0;
  std::string status_text;
  std::string url;         // the address that answered, after redirects
  HttpHeaderList headers;  // names in lower case, in the order received
  std::vector<std::uint8_t> body;
};

// Where the HTTP plugin's requests go: supplied by the application, so the framework
// holds no HTTP client of its own.
struct HttpTransport {
  // The serialised form of an address the page gave, which the scope patterns match, or
  // why it is not an address.
  std::function<Result<std::string>(std::string_view address)> serialise_url;
  // Starts the request and returns at once; `done` gets the response with its whole body,
  // or the error, once, on any thread. Any number may be in flight.
  using Done = std::function<void(Result<HttpFetchResponse>)>;
  std::function<void(HttpFetchRequest request, Done done)> send;
};

}  // namespace nuvik::framework
