#include "lib/net/fetch_target.hpp"

#include "lib/net/allow_rule.hpp"

namespace nuvik::net {

Result<Url> checked_fetch_target(std::string_view address, std::string_view account_server_host) {
  auto url = parse_url(address);
  if (!url) return error("无效 URL: " + url.error());
  if (!is_allowed_url(url.value(), account_server_host)) return error("不允许的主机: " + url.value().host.value_or(""));
  return url;
}

}  // namespace nuvik::net
