/*
 * Matches addresses against wildcard patterns and builds the two scopes that plugin grants carry.
 * scope_allows() runs each pattern through glob_matches(), deny list first.
 */
#include "config/url_scope.hpp"

#include "config/build_settings.hpp"

#include <algorithm>

namespace nuvik::config {

bool glob_matches(std::string_view pattern, std::string_view text) {
  // Iterative wildcard match with one backtrack point: linear in practice, never recursive.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // A star first stands for no characters. With "a*bc" and "abbc", the "b" at index 1 matches
      // but the next "b" is not "c", so the star takes one character more and matching resumes at
      // index 2, where "bc" fits.
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool scope_allows(const UrlScope& scope, std::string_view url) {
  const auto matches = [url](const std::string& pattern) { return glob_matches(pattern, url); };
  // Deny wins over allow, and a scope with an empty allow list permits nothing.
  if (std::any_of(scope.deny.begin(), scope.deny.end(), matches)) return false;
  return std::any_of(scope.allow.begin(), scope.allow.end(), matches);
}

UrlScope http_scope() {
  UrlScope scope;
  // The "/" before the star ends the host, so a longer host name that merely begins with this one
  // does not match.
  scope.allow.push_back("https://" + std::string(ACCOUNT_SERVER_HOST) + "/*");
  for (const std::string_view host : DEV_HTTP_HOSTS) {
    scope.allow.push_back("http://" + std::string(host) + ":" + std::to_string(DEV_HTTP_PORT) + "/*");
  }
  return scope;
}

UrlScope opener_scope() { return UrlScope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}}; }

}  // namespace nuvik::config
