#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvik::net {

// The "charset" parameter of a Content-Type value that parses as a media type (type/subtype,
// then ;-separated parameters, values plain or quoted); nullopt when it does not parse or has none.
std::optional<std::string> charset_of_media_type(std::string_view content_type);

}  // namespace nuvik::net
