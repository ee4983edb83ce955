#pragma once

#include "framework/http_transport.hpp"
#include "lib/net/allow_rule.hpp"
#include "lib/net/http_client.hpp"

namespace nuvik::app {

// The most body bytes one fetch of the HTTP plugin reads.
inline constexpr net::BodyLimit kPluginBodyLimit{"HTTP plugin body limit", 16 * net::kMiB};

// The HTTP plugin's transport: addresses serialised by the URL parser, requests on the
// host's HTTP client with its limits and its allow-checked redirects, each hop also held
// to the call's scope. GET, POST, PUT, PATCH and DELETE; a request header that the Fetch
// standard keeps from pages (Host, Content-Length, Cookie, ...) is refused.
framework::HttpTransport http_transport(net::AllowRule rule, net::HttpClientSource clients);

}  // namespace nuvik::app
