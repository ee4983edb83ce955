#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/result.hpp"
#include "lib/net/http_client.hpp"

namespace nuvik::net {

// Avatars are images held in memory whole; a larger body fails the fetch.
inline constexpr BodyLimit kAvatarBodyLimit{"avatar body limit", 10 * kMiB};

struct AvatarResponse {
  std::string content_type;
  std::vector<std::uint8_t> bytes;
};

using AvatarDone = std::function<void(Result<AvatarResponse>)>;

// GETs one image on an allowed address. A status outside 200-299 fails with
// "头像获取失败: " + status + " " + reason phrase, without reading the body. `done` is called
// once: at once, here, for an address refused before anything is sent; else on the client's
// network thread.
void fetch_avatar(std::string_view url, const AllowRule& rule, const HttpClientSource& client_source,
                  AvatarDone done);

// {contentType, bytes}, keys in that order; the bytes as one binary value.
nlohmann::ordered_json to_json(AvatarResponse response);

}  // namespace nuvik::net
