#pragma once

#include "framework/http_transport.hpp"
#include "lib/net/http_client.hpp"

#include <string>

namespace nuvik::app {

// The HTTP plugin's transport: addresses serialised by the URL parser, requests on the
// host's HTTP client with its limits and its allow-checked redirects, each hop also held
// to the call's scope. GET, POST, PUT, PATCH and DELETE.
framework::HttpTransport http_transport(std::string account_server_host, net::HttpClientSource clients);

}  // namespace nuvik::app
