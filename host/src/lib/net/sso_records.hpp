#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/result.hpp"

namespace nuvik::net {

// The argument "request" of sso_http.
struct SsoRequest {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;  // null: no body
};

// The reply of sso_http.
struct SsoResponse {
  std::uint16_t status = 0;
  bool ok = false;
  std::map<std::string, std::string> headers;  // one value per lower-case name: the last that qualified
  std::vector<std::string> set_cookies;        // every qualifying Set-Cookie value, in order
  std::string body;
};

// Strict decoding of an object {method, url, headers, body?} (other keys ignored) or an array of
// exactly those four values. Errors read like "invalid type: integer `5`, expected a string".
Result<SsoRequest> sso_request_from_json(const nlohmann::json& value);

// {status, ok, headers, setCookies, body}, keys in that order.
nlohmann::ordered_json to_json(const SsoResponse& response);

}  // namespace nuvik::net
