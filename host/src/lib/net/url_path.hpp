#pragma once

#include <string_view>

#include "lib/net/url.hpp"

namespace nuvik::net::detail {

// Two characters: an ASCII letter, then ':' or '|'. The normalised form has ':'.
bool is_windows_drive_letter(std::string_view text);
bool is_normalized_windows_drive_letter(std::string_view text);
// A drive letter alone or followed by '/', '\', '?' or '#'.
bool starts_with_windows_drive_letter(std::string_view text);

// "." and ".." segments, "%2e" spellings included (any case).
bool is_single_dot_segment(std::string_view segment);
bool is_double_dot_segment(std::string_view segment);

// Drops the last path segment, except a lone drive letter of a file URL.
void shorten_path(Url& url);

}  // namespace nuvik::net::detail
