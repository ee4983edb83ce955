/*
 * Translates the sign-on request and reply between JSON and records. Both accepted request shapes,
 * object and array, end in from_fields, which checks the values in a fixed order and reports the
 * first mismatch.
 */
#include "lib/net/sso_records.hpp"

#include "framework/value_text.hpp"

namespace nuvik::net {
namespace {

constexpr const char* kRecord = "struct SsoRequest";

Error invalid_type(const nlohmann::json& value, const std::string& expected) {
  return error("invalid type: " + framework::describe_value(value) + ", expected " + expected);
}

Result<std::string> string_of(const nlohmann::json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

Result<SsoRequest> from_fields(const nlohmann::json& method, const nlohmann::json& url, const nlohmann::json& headers,
                               const nlohmann::json* body) {
  // The order of the checks decides the error: if both method and url are numbers, the message
  // describes the method.
  SsoRequest request;
  auto method_text = string_of(method);
  if (!method_text) return error(method_text.error());
  auto url_text = string_of(url);
  if (!url_text) return error(url_text.error());
  if (!headers.is_object()) return invalid_type(headers, "a map");
  // nlohmann::json keeps object keys sorted, so the headers come out by name, not in the order
  // they were written.
  for (const auto& [name, value] : headers.items()) {
    auto text = string_of(value);
    if (!text) return error(text.error());
    request.headers.emplace_back(name, std::move(text.value()));
  }
  // An absent body comes as a null pointer, an explicit one as JSON null; both leave request.body
  // unset, whereas "" sets an empty body.
  if (body != nullptr && !body->is_null()) {
    auto body_text = string_of(*body);
    if (!body_text) return error(body_text.error());
    request.body = std::move(body_text.value());
  }
  request.method = std::move(method_text.value());
  request.url = std::move(url_text.value());
  return request;
}

}  // namespace

Result<SsoRequest> sso_request_from_json(const nlohmann::json& value) {
  if (value.is_array()) {
    // The array form has no optional place: a request without a body still needs null as its
    // fourth value, and three values fail with "invalid length 3".
    if (value.size() < 4) {
      return error("invalid length " + std::to_string(value.size()) + ", expected " + kRecord + " with 4 elements");
    }
    if (value.size() > 4) return error("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
    return from_fields(value[0], value[1], value[2], &value[3]);
  }
  if (!value.is_object()) return invalid_type(value, kRecord);
  // Presence is checked before types, so {"method": 5} fails with "missing field `url`", not with
  // an invalid type.
  for (const char* field : {"method", "url", "headers"}) {
    if (!value.contains(field)) return error(std::string("missing field `") + field + "`");
  }
  const auto body = value.find("body");
  return from_fields(value.at("method"), value.at("url"), value.at("headers"), body == value.end() ? nullptr : &*body);
}

nlohmann::ordered_json to_json(const SsoResponse& response) {
  nlohmann::ordered_json out;
  out["status"] = response.status;
  out["ok"] = response.ok;
  // Created up front so that a reply without headers still has a "headers" object.
  out["headers"] = nlohmann::ordered_json::object();
  for (const auto& [name, value] : response.headers) out["headers"][name] = value;
  out["setCookies"] = response.set_cookies;
  out["body"] = response.body;
  return out;
}

}  // namespace nuvik::net
