/*
 * Answers the questions about path segments that the URL parser asks: whether one is a drive
 * letter or a dot segment, and what ".." removes. Only shorten_path changes anything.
 */
#include "lib/net/url_path.hpp"

#include "lib/net/url_text.hpp"

namespace nuvik::net::detail {

bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return is_windows_drive_letter(text) && text[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view text) {
  // The size test comes first so that substr and text[2] stay in range. "C:x" is refused, as its
  // third character is no delimiter.
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || ascii_iequals(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || ascii_iequals(segment, ".%2e") || ascii_iequals(segment, "%2e.") ||
         ascii_iequals(segment, "%2e%2e");
}

void shorten_path(Url& url) {
  // Keeps ".." from climbing above the drive.
  if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) return;
  if (!url.path.empty()) url.path.pop_back();
}

}  // namespace nuvik::net::detail
