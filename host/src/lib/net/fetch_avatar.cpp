#include "lib/net/fetch_avatar.hpp"

#include "lib/net/fetch_target.hpp"
#include "lib/net/http_status.hpp"

namespace nuvik::net {

Result<AvatarResponse> fetch_avatar(std::string_view url, std::string_view account_server_host,
                                    const HttpClientSource& client_source) {
  auto target = checked_fetch_target(url, account_server_host);
  if (!target) return error(target.error());
  auto client = client_source();
  if (!client) return error(client.error());

  HttpRequest request;
  request.url = std::move(target.value());
  request.body_limit = kAvatarBodyLimit;
  request.skip_body_unless_success = true;
  auto response = client.value()->send(std::move(request), account_server_host);
  if (!response) return error(response.error());

  const std::uint16_t status = response.value().status;
  if (status < 200 || status > 299) {
    return error("头像获取失败: " + std::to_string(status) + " " + std::string(reason_phrase(status)));
  }
  AvatarResponse avatar;
  const std::string* content_type = response.value().first_header("content-type");
  avatar.content_type =
      content_type != nullptr && is_visible_ascii_header_value(*content_type) ? *content_type : "image/png";
  const std::string& body = response.value().body;
  avatar.bytes.assign(body.begin(), body.end());
  return avatar;
}

nlohmann::ordered_json to_json(const AvatarResponse& response) {
  nlohmann::ordered_json out;
  out["contentType"] = response.content_type;
  out["bytes"] = response.bytes;
  return out;
}

}  // namespace nuvik::net
