/*
 * Lists the plugin commands the page is granted and turns them into one searchable list of full
 * names. Each plugin's default commands sit in an array of their own, default_sets ties those
 * arrays to plugin names, and single_grants adds individual commands. resolve_allowed_commands()
 * joins both tables into "plugin:name|command" strings, which PermissionTables keeps for its
 * checks. A command that appears in neither table is refused there, so granting or withdrawing one
 * is an edit to these tables.
 */
#include "config/plugin_grants.hpp"

#include <algorithm>
#include <array>

namespace nuvik::config {
namespace {

using namespace std::string_view_literals;

// The sv suffix makes the array deduce std::string_view elements, which the span in DefaultSet
// needs; plain literals would deduce const char* and not convert. The order of names within an
// array has no effect, because the resolved list is sorted.
constexpr std::array app_defaults{
    "bundle_type"sv, "framework_version"sv, "identifier"sv, "name"sv, "register_listener"sv,
    "remove_listener"sv, "supports_multiple_windows"sv, "version"sv,
};
constexpr std::array dialog_defaults{"message"sv, "open"sv, "save"sv};
constexpr std::array event_defaults{"emit"sv, "emit_to"sv, "listen"sv, "unlisten"sv};
// Under the plugin name "http" these five get the prefix that makes PermissionTables::check attach
// the HTTP scope to the grant.
constexpr std::array http_defaults{
    "fetch"sv, "fetch_cancel"sv, "fetch_cancel_body"sv, "fetch_read_body"sv, "fetch_send"sv,
};
// Short names such as "new" recur in the menu and tray sets; the plugin part of the full name
// keeps them apart.
constexpr std::array image_defaults{"from_bytes"sv, "from_path"sv, "new"sv, "rgba"sv, "size"sv};
constexpr std::array menu_defaults{
    "append"sv, "create_default"sv, "get"sv, "insert"sv, "is_checked"sv, "is_enabled"sv, "items"sv, "new"sv,
    "popup"sv, "prepend"sv, "remove"sv, "remove_at"sv, "set_accelerator"sv, "set_as_app_menu"sv,
    "set_as_help_menu_for_nsapp"sv, "set_as_window_menu"sv, "set_as_windows_menu_for_nsapp"sv,
    "set_checked"sv, "set_enabled"sv, "set_icon"sv, "set_text"sv, "text"sv,
};
constexpr std::array notification_defaults{
    "batch"sv, "cancel"sv, "check_permissions"sv, "create_channel"sv, "delete_channel"sv, "get_active"sv,
    "get_pending"sv, "is_permission_granted"sv, "list_channels"sv, "notify"sv, "permission_state"sv,
    "register_action_types"sv, "register_listener"sv, "remove_active"sv, "request_permission"sv, "show"sv,
};
// Grants for these two carry the opener scope as their global scope.
constexpr std::array opener_defaults{"open_url"sv, "reveal_item_in_dir"sv};
// Leaves out the host-name query.
constexpr std::array os_defaults{
    "arch"sv, "exe_extension"sv, "family"sv, "locale"sv, "os_type"sv, "platform"sv, "version"sv,
};
constexpr std::array path_defaults{
    "basename"sv, "dirname"sv, "extname"sv, "is_absolute"sv, "join"sv, "normalize"sv, "resolve"sv,
    "resolve_directory"sv,
};
constexpr std::array resources_defaults{"close"sv};
constexpr std::array tray_defaults{
    "get_by_id"sv, "new"sv, "remove_by_id"sv, "set_icon"sv, "set_icon_as_template"sv,
    "set_icon_with_as_template"sv, "set_menu"sv, "set_show_menu_on_left_click"sv, "set_temp_dir_path"sv,
    "set_title"sv, "set_tooltip"sv, "set_visible"sv,
};
// Creating a webview window is not part of this set; single_grants adds it.
constexpr std::array webview_defaults{
    "get_all_webviews"sv, "internal_toggle_devtools"sv, "webview_position"sv, "webview_size"sv,
};
// Queries only (and the drag regions' maximise toggle); changes come from single grants.
constexpr std::array window_defaults{
    "activity_name"sv, "available_monitors"sv, "current_monitor"sv, "cursor_position"sv, "get_all_windows"sv,
    "inner_position"sv, "inner_size"sv, "internal_toggle_maximize"sv, "is_always_on_top"sv, "is_closable"sv,
    "is_decorated"sv, "is_enabled"sv, "is_focused"sv, "is_fullscreen"sv, "is_maximizable"sv, "is_maximized"sv,
    "is_minimizable"sv, "is_minimized"sv, "is_resizable"sv, "is_visible"sv, "monitor_from_point"sv,
    "outer_position"sv, "outer_size"sv, "primary_monitor"sv, "scale_factor"sv, "scene_identifier"sv,
    "theme"sv, "title"sv,
};

// The plugin text here becomes part of each full name, so it must match what callers send. The
// entries hold spans, not copies, which works because the arrays are constants that live as long
// as the program. The size is explicit: a fifteenth entry does not compile until the 14 is raised.
constexpr std::array<DefaultSet, 14> default_sets{{
    {"path", path_defaults},
    {"event", event_defaults},
    {"window", window_defaults},
    {"webview", webview_defaults},
    {"app", app_defaults},
    {"image", image_defaults},
    {"resources", resources_defaults},
    {"menu", menu_defaults},
    {"tray", tray_defaults},
    {"dialog", dialog_defaults},
    {"http", http_defaults},
    {"notification", notification_defaults},
    {"opener", opener_defaults},
    {"os", os_defaults},
}};

// What the window presets, title bars and the share overlay need beyond the defaults.
constexpr std::array<SingleGrant, 15> single_grants{{
    {"webview", "create_webview_window"},
    {"window", "center"},
    {"window", "close"},
    {"window", "is_maximized"},
    {"window", "maximize"},
    {"window", "minimize"},
    {"window", "set_always_on_top"},
    {"window", "set_focus"},
    {"window", "set_min_size"},
    {"window", "set_resizable"},
    {"window", "set_size"},
    {"window", "show"},
    {"window", "start_dragging"},
    {"window", "toggle_maximize"},
    {"window", "unmaximize"},
}};

}  // namespace

// The span refers to a constant table, so callers may keep it for the life of the program.
std::span<const DefaultSet> granted_default_sets() { return default_sets; }

std::span<const SingleGrant> granted_single_permissions() { return single_grants; }

// The parts are joined without escaping, so a "|" inside either one would blur where the plugin
// name ends. The prefixes tested in PermissionTables::check must follow this same form.
std::string full_command_name(std::string_view plugin, std::string_view command) {
  std::string name = "plugin:";
  name.append(plugin).append("|").append(command);
  return name;
}

std::vector<std::string> resolve_allowed_commands() {
  std::vector<std::string> names;
  for (const DefaultSet& set : default_sets) {
    for (const std::string_view command : set.commands) names.push_back(full_command_name(set.plugin, command));
  }
  for (const SingleGrant& grant : single_grants) names.push_back(full_command_name(grant.plugin, grant.command));
  // Sorting serves two purposes: std::unique drops only neighbouring repeats, and
  // PermissionTables::check finds names by binary search.
  std::sort(names.begin(), names.end());
  // The default sets give 125 names and the single grants 15, together 140.
  // "plugin:window|is_maximized" is in both tables, so 139 remain.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace nuvik::config
