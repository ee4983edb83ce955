/*
 * Decides whether a page may call a plugin command. The constructor resolves the granted names
 * once; a check then searches them and compares the window label and origin exactly. A grant also
 * carries a URL scope when the command's prefix is that of the HTTP or opener plugin.
 */
#include "config/permissions.hpp"

#include "config/plugin_grants.hpp"

#include <algorithm>
#include <utility>

namespace nuvik::config {
namespace {

constexpr std::string_view HTTP_COMMAND_PREFIX = "plugin:http|";
constexpr std::string_view OPENER_COMMAND_PREFIX = "plugin:opener|";

bool permitted_window(std::string_view label) {
  return std::find(PERMITTED_WINDOWS.begin(), PERMITTED_WINDOWS.end(), label) != PERMITTED_WINDOWS.end();
}

}  // namespace

// The config:: qualifier is needed: a bare http_scope() would name the member accessor and read a
// field that is not built yet.
PermissionTables::PermissionTables(std::string page_origin)
    : page_origin_(std::move(page_origin)),
      allowed_(resolve_allowed_commands()),
      http_scope_(config::http_scope()),
      opener_scope_(config::opener_scope()) {}

Result<CommandGrant> PermissionTables::check(std::string_view command, std::string_view window_label,
                                             std::string_view origin) const {
  // Binary search relies on the sorted order that resolve_allowed_commands() leaves.
  const auto found = std::lower_bound(allowed_.begin(), allowed_.end(), command);
  if (found == allowed_.end() || *found != command) {
    return error(std::string(command) + " not allowed: no permission grants this command");
  }
  if (!permitted_window(window_label) || origin != page_origin_) {
    return error(std::string(command) + " not allowed on window \"" + std::string(window_label) +
                 "\" from origin " + std::string(origin));
  }
  // The grant's command views the stored name, not the caller's text, so it too must not outlive
  // these tables.
  CommandGrant grant{*found};
  if (command.starts_with(HTTP_COMMAND_PREFIX)) grant.command_scope = &http_scope_;
  if (command.starts_with(OPENER_COMMAND_PREFIX)) grant.global_scope = &opener_scope_;
  return grant;
}

}  // namespace nuvik::config
