/*
 * Parses an address and returns it only if the allow rule accepts it, else returns an error.
 */
#include "lib/net/fetch_target.hpp"

namespace nuvik::net {

Result<Url> checked_fetch_target(std::string_view address, const AllowRule& rule) {
  auto url = parse_url(address);
  if (!url) return error("无效 URL: " + url.error());
  if (!is_allowed_url(url.value(), rule)) return error("不允许的主机: " + url.value().host.value_or(""));
  return url;
}

}  // namespace nuvik::net
