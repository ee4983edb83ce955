#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuvik::config {

// What a plugin's default permission set grants.
struct DefaultSet {
  std::string_view plugin;
  std::span<const std::string_view> commands;
};

// A single permission granted on top of the default sets.
struct SingleGrant {
  std::string_view plugin;
  std::string_view command;
};

// The default sets of the fourteen plugins the page uses.
std::span<const DefaultSet> granted_default_sets();

// The single permissions granted on top of the default sets.
std::span<const SingleGrant> granted_single_permissions();

// "plugin:" + plugin + "|" + command.
std::string full_command_name(std::string_view plugin, std::string_view command);

// The default sets and single permissions resolved into full names, sorted, without repeats.
std::vector<std::string> resolve_allowed_commands();

}  // namespace nuvik::config
