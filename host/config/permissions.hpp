#pragma once

#include "config/url_scope.hpp"
#include "framework/result.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace nuvik::config {

// The origin of the page served from the embedded assets.
inline constexpr std::string_view PAGE_ORIGIN = "nuvik://localhost";

// The windows whose pages get the plugin rights; matched exactly.
inline constexpr std::array<std::string_view, 2> PERMITTED_WINDOWS = {"main", "share-overlay"};

// A permitted call: the plugin sees the command's own scope and its plugin's global
// scope. Both point into the PermissionTables that answered and are null when absent.
struct CommandGrant {
  std::string_view command;
  const UrlScope* command_scope = nullptr;
  const UrlScope* global_scope = nullptr;
};

// The resolved capability: which plugin commands ("plugin:window|set_size") the page may
// call from which window and origin, with the HTTP and opener scopes. Read-only once
// built, so any thread may consult it.
class PermissionTables {
 public:
  explicit PermissionTables(std::string page_origin = std::string(PAGE_ORIGIN));

  // Allowed: the grant with its scopes. Refused: the not-allowed error text.
  [[nodiscard]] Result<CommandGrant> check(std::string_view command, std::string_view window_label,
                                           std::string_view origin) const;

  // Every allowed full command name, sorted, without repeats (139).
  [[nodiscard]] const std::vector<std::string>& allowed_commands() const { return allowed_; }
  [[nodiscard]] const UrlScope& http_scope() const { return http_scope_; }
  [[nodiscard]] const UrlScope& opener_scope() const { return opener_scope_; }
  [[nodiscard]] const std::string& page_origin() const { return page_origin_; }

 private:
  std::string page_origin_;
  std::vector<std::string> allowed_;
  UrlScope http_scope_;
  UrlScope opener_scope_;
};

}  // namespace nuvik::config
