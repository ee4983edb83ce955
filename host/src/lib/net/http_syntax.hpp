#pragma once

#include <string_view>

namespace nuvik::net {

// An HTTP token: letters, digits and !#$%&'*+-.^_`|~, at least one.
bool is_http_token(std::string_view text);

// The text without HTTP whitespace (space, TAB, CR, LF) at either end.
std::string_view trim_http_whitespace(std::string_view text);

}  // namespace nuvik::net
