/*
 * Fetches one image: the address is checked, a client is obtained, and the request is started with
 * a callback that turns the response into an avatar or an error. A failure in the first two steps
 * reaches the caller through the same callback as the result.
 */
#include "lib/net/fetch_avatar.hpp"

#include "lib/net/fetch_target.hpp"
#include "lib/net/http_status.hpp"

namespace nuvik::net {
namespace {

Result<AvatarResponse> avatar_of(Result<HttpResponse> response) {
  if (!response) return error(response.error());
  const std::uint16_t status = response.value().status;
  if (status < 200 || status > 299) {
    return error("头像获取失败: " + std::to_string(status) + " " + std::string(reason_phrase(status)));
  }
  AvatarResponse avatar;
  const std::string* content_type = response.value().first_header("content-type");
  // Falls back to image/png when the header is missing or holds a byte outside TAB and visible
  // ASCII. An empty value passes the check and is kept.
  avatar.content_type =
      content_type != nullptr && is_visible_ascii_header_value(*content_type) ? *content_type : "image/png";
  avatar.bytes = std::move(response.value().body);
  return avatar;
}

}  // namespace

void fetch_avatar(std::string_view url, const AllowRule& rule, const HttpClientSource& client_source,
                  AvatarDone done) {
  auto target = checked_fetch_target(url, rule);
  if (!target) return done(error(target.error()));
  auto client = client_source();
  if (!client) return done(error(client.error()));

  HttpRequest request;
  request.url = std::move(target.value());
  request.body_limit = kAvatarBodyLimit;
  request.skip_body_unless_success = true;
  client.value()->start(std::move(request), rule, [done = std::move(done)](Result<HttpResponse> response) {
    done(avatar_of(std::move(response)));
  });
}

nlohmann::ordered_json to_json(AvatarResponse response) {
  nlohmann::ordered_json out;
  out["contentType"] = std::move(response.content_type);
  out["bytes"] = nlohmann::ordered_json::binary(std::move(response.bytes));
  return out;
}

}  // namespace nuvik::net
