#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuvik::config {

// Addresses a plugin may reach for the page. Patterns match the whole address text;
// "*" stands for any run of characters (a path, or anything after a scheme).
struct UrlScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// Whole-text match of `text` against `pattern`, where each "*" matches any characters.
bool glob_matches(std::string_view pattern, std::string_view text);

// Allowed when no deny pattern matches and some allow pattern does. `url` must be the
// serialised form of the parsed address, so that its host ends at the first "/".
bool scope_allows(const UrlScope& scope, std::string_view url);

// The scope of each of the five HTTP plugin commands: the account server over HTTPS
// and the development hosts over plain HTTP on port 3010.
UrlScope http_scope();

// The opener plugin's global scope: mailto:, tel:, http: and https: addresses.
UrlScope opener_scope();

}  // namespace nuvik::config
