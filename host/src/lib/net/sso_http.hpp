#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/result.hpp"
#include "lib/net/http_client.hpp"
#include "lib/net/sso_records.hpp"

namespace nuvik::net {

// The sign-on proxy: performs one GET or POST for the page on an allowed address, forwarding
// only the authorization, content-type and cookie headers, and answers status, headers (with
// every Set-Cookie) and the body decoded by its charset. A status outside 200-299 is a reply.
Result<SsoResponse> sso_http(const SsoRequest& request, std::string_view account_server_host,
                             const HttpClientSource& client_source);

// The command's whole body over JSON: decodes the argument "request", runs sso_http, encodes
// the reply. A decoding failure answers the decoder's description.
Result<nlohmann::ordered_json> sso_http_json(const nlohmann::json& request, std::string_view account_server_host,
                                             const HttpClientSource& client_source);

}  // namespace nuvik::net
