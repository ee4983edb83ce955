#pragma once

#include <string_view>

#include "lib/net/url.hpp"

namespace nuvik::net {

// Which addresses the host fetches on the page's behalf: the account server over https, and
// over plain http only "localhost" and IPv4 addresses of the loopback and private networks.
// Reads only the scheme and the serialised host; never resolves a name.
bool is_allowed_url(const Url& url, std::string_view account_server_host);

// The same rule over an address in text; an address that does not parse is refused.
bool is_allowed_url(std::string_view address, std::string_view account_server_host);

}  // namespace nuvik::net
