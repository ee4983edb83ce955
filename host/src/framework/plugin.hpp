#pragma once

#include "framework/app.hpp"
#include "framework/channel.hpp"
#include "framework/command.hpp"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace nuvik::framework {

// One call of "plugin:NAME|COMMAND" that passed the permission check.
struct PluginCall {
  std::string command;   // the part after "|"
  nlohmann::json args;   // the argument object (null for a bytes payload)
  Window window;
  App app;
  Resolver resolver;
  std::shared_ptr<PagePort> page;
  ScopeCheck scope;      // the grant's scopes; empty for an unchecked plugin
};

struct Plugin {
  std::string name;
  // Scripts run at the start of every document, after the IPC bridge. The window's
  // label is passed so a plugin can hand data to some windows only; an empty text adds
  // nothing. Evaluated again before each document, so they carry current data.
  std::function<std::string(const App& app, const std::string& window_label)> document_start_script;
  // Runs once when the toolkit is up and before the web engine starts, so that slow work
  // the first document needs (a read of a system service) goes on during the engine's
  // start-up instead of after it.
  std::function<void(const App& app)> on_toolkit_start;
  // False for a plugin of our own that the permission tables do not list; it checks the
  // calling window itself.
  bool checked_by_permission_tables = true;
  // True when the command was recognised (answered now or later); false answers
  // "not supported".
  std::function<bool(PluginCall& call)> handle;
};

// The answer to a granted plugin command this platform does not implement.
std::string plugin_command_not_supported(std::string_view full_name);

}  // namespace nuvik::framework
