#include "screen_capture/frame_message.hpp"

#include "screen_capture/base64.hpp"

namespace nuvik {

std::string serialize_frame_message(const FrameMessage& message) {
  // Base64 needs no JSON escaping, so the text is assembled directly.
  std::string json;
  json.reserve(128 + (message.access_unit.size() + 2) / 3 * 4);
  json += message.key ? R"({"k":true,"t":)" : R"({"k":false,"t":)";
  json += std::to_string(message.time_us);
  if (message.still) json += R"(,"s":true)";
  json += R"(,"d":")";
  json += base64_encode(message.access_unit);
  json += "\"}";
  return json;
}

}  // namespace nuvik
