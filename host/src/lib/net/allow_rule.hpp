#pragma once

#include <string>
#include <string_view>

#include "lib/net/url.hpp"

namespace nuvik::net {

// Which addresses the host fetches on the page's behalf: the account server over https and,
// in development builds only, plain http to "localhost" and to IPv4 addresses of the
// loopback and private networks (where the development servers run).
struct AllowRule {
  std::string account_server_host;
  bool local_http = false;
};

// Reads only the scheme and the serialised host; never resolves a name.
bool is_allowed_url(const Url& url, const AllowRule& rule);

// The same rule over an address in text; an address that does not parse is refused.
bool is_allowed_url(std::string_view address, const AllowRule& rule);

}  // namespace nuvik::net
