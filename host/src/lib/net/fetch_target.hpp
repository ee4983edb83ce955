#pragma once

#include <string_view>

#include "framework/result.hpp"
#include "lib/net/allow_rule.hpp"
#include "lib/net/url.hpp"

namespace nuvik::net {

// The first checks of both fetching commands: the address parses ("无效 URL: " + why) and
// passes the allow rule ("不允许的主机: " + host). Nothing is sent and no client is built before.
Result<Url> checked_fetch_target(std::string_view address, const AllowRule& rule);

}  // namespace nuvik::net
