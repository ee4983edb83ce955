/*
 * Hands the main window's documents a snapshot of the stored credentials as they start, and takes
 * changes to it as commands. One CredentialStore is shared by the hooks: it starts reading when
 * the toolkit starts, is read again for each document's script and is changed by the commands. A
 * command is first checked and turned into an edit of the JSON snapshot; the store then gets the
 * edit together with the resolver.
 */
#include "framework/credential_store.hpp"
#include "framework/plugins.hpp"
#include "framework/qt/system_keyring.hpp"

#include <memory>

namespace nuvik::framework::plugins {
namespace {

using nlohmann::json;

constexpr std::string_view CREDENTIAL_WINDOW = "main";

// A text or null member; anything else is refused.
Result<json> text_or_null(const json& args, const char* key) {
  // A missing member counts as null, so leaving it out has the same effect as sending null.
  if (!args.is_object() || !args.contains(key)) return json(nullptr);
  const json& value = args[key];
  if (value.is_null() || value.is_string()) return value;
  return error(std::string(key) + " must be a text or null");
}

}  // namespace

Plugin credentials() {
  auto store = std::make_shared<CredentialStore>(detail::system_keyring());
  Plugin plugin;
  plugin.name = "credentials";
  // Runtime::dispatch_plugin then skips check_permission, so the window label test in the handler
  // is what limits these commands.
  plugin.checked_by_permission_tables = false;
  plugin.on_toolkit_start = [store](const App& app) { store->start_reading(app); };
  plugin.document_start_script = [store](const App& app, const std::string& window_label) -> std::string {
    if (window_label != CREDENTIAL_WINDOW) return {};
    return "window.__NUVIK_HOST__.credentials = " + store->snapshot(app).dump() + ";";
  };
  plugin.handle = [store](PluginCall& call) {
    if (call.window.label() != CREDENTIAL_WINDOW) {
      call.resolver.reject("the credential store is only available to the main window");
      return true;
    }
    std::function<void(json&)> edit;
    if (call.command == "set_token" || call.command == "set_trust_cookie") {
      const char* key = call.command == "set_token" ? "token" : "trustCookie";
      auto value = text_or_null(call.args, "value");
      if (!value) {
        call.resolver.reject(value.error());
        return true;
      }
      // The edit holds its own copy of the value and a pointer to a string literal, so it depends
      // on nothing in the call.
      edit = [key, value = value.value()](json& snapshot) { snapshot[key] = value; };
    } else if (call.command == "set_password") {
      const bool has_identifier = call.args.is_object() && call.args.contains("identifier") && call.args["identifier"].is_string();
      auto password = text_or_null(call.args, "password");
      if (!has_identifier || !password) {
        call.resolver.reject(has_identifier ? password.error() : "set_password needs an identifier");
        return true;
      }
      edit = [identifier = call.args["identifier"].get<std::string>(), password = password.value()](json& snapshot) {
        if (password.is_string() && !password.get_ref<const std::string&>().empty()) {
          snapshot["passwords"][identifier] = password;
        } else {
          // A null or empty password means removal: the identifier's entry goes instead of staying
          // with an empty value.
          snapshot["passwords"].erase(identifier);
        }
      };
    } else {
      return false;
    }
    store->change(call.app, edit, std::move(call.resolver));
    return true;
  };
  return plugin;
}

}  // namespace nuvik::framework::plugins
