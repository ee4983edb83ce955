#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/result.hpp"
#include "lib/net/http_client.hpp"

namespace nuvik::net {

// Avatars are images held in memory whole; a larger body fails the fetch.
inline constexpr std::size_t kAvatarBodyLimit = 10 * 1024 * 1024;

struct AvatarResponse {
  std::string content_type;
  std::vector<std::uint8_t> bytes;
};

// GETs one image on an allowed address. A status outside 200-299 fails with
// "头像获取失败: " + status + " " + reason phrase, without reading the body.
Result<AvatarResponse> fetch_avatar(std::string_view url, std::string_view account_server_host,
                                    const HttpClientSource& client_source);

// {contentType, bytes}, keys in that order; bytes as an array of numbers.
nlohmann::ordered_json to_json(const AvatarResponse& response);

}  // namespace nuvik::net
