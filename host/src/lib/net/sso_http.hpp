#pragma once

#include <functional>

#include "framework/result.hpp"
#include "lib/net/http_client.hpp"
#include "lib/net/sso_records.hpp"

namespace nuvik::net {

// Sign-on replies are small JSON documents; a larger body fails the request.
inline constexpr BodyLimit kSsoBodyLimit{"sign-on body limit", 8 * kMiB};

using SsoDone = std::function<void(Result<SsoResponse>)>;

// The sign-on proxy: performs one GET or POST for the page on an allowed address, forwarding
// only the authorization, content-type and cookie headers, and answers status, headers (with
// every Set-Cookie) and the body decoded by its charset. A status outside 200-299 is a reply.
// `done` is called once: at once, here, for a request refused before anything is sent; else
// on the client's network thread.
void sso_http(const SsoRequest& request, const AllowRule& rule, const HttpClientSource& client_source, SsoDone done);

}  // namespace nuvik::net
