/*
 * Implements the built-in "window", "webview" and "event" plugins. core_plugins wraps one command
 * function for each through plugin_from, which answers the call's resolver with the function's
 * JSON result or error before it returns. Arguments come from the page, so they are read through
 * member and optional_number, which tolerate absent and wrongly typed values. Most window commands
 * go through the public Window handle; a few facts it does not offer are read from the widget
 * found in the runtime.
 */
#include "framework/qt/core_plugins.hpp"

#include "framework/qt/document.hpp"
#include "framework/qt/runtime.hpp"
#include "framework/qt/webview_window.hpp"
#include "framework/value_text.hpp"

#include <map>

namespace nuvik::framework::detail {
namespace {

using nlohmann::json;

// A JSON member of the given kind, or the fallback.
template <class T>
T member(const json& args, const char* key, T fallback) {
  // Arguments may be null or no object at all, for example with a bytes payload. A null member
  // counts as absent, and one of the wrong type gives the fallback, not an error.
  if (!args.is_object()) return fallback;
  const auto found = args.find(key);
  if (found == args.end() || found->is_null()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    return found->is_boolean() ? found->get<bool>() : fallback;
  } else if constexpr (std::is_same_v<T, double>) {
    // Integers are accepted too: 800 and 800.0 read the same.
    return found->is_number() ? found->get<double>() : fallback;
  } else {
    return found->is_string() ? found->get<std::string>() : fallback;
  }
}

// For numbers where absence means something else than zero, which a fallback could not express.
std::optional<double> optional_number(const json& args, const char* key) {
  // contains() has to come first, since [] on a const object needs the key to exist.
  if (!args.is_object() || !args.contains(key) || !args[key].is_number()) return std::nullopt;
  return args[key].get<double>();
}

// An operation without a value answers JSON null to the page.
Result<json> as_json(const Result<Unit>& result) {
  if (!result) return Error{result.error()};
  return json(nullptr);
}

Result<json> as_json(const Result<bool>& result) {
  if (!result) return Error{result.error()};
  return json(result.value());
}

// The window a window command targets: its "label" argument, else the caller's.
Window target_of(const PluginCall& call) {
  const std::string label = member<std::string>(call.args, "label", call.window.label());
  // An unknown label ends as a default Window, which window_command recognises by its empty label.
  return call.app.window(label).value_or(Window());
}

// Answers device pixels, while Qt measures in logical ones: a width of 801 at a ratio of 1.25 is
// 1001.25 and is cut to 1001. The outer size includes the window frame.
Result<json> size_of(Runtime& runtime, const Window& window, bool outer) {
  WebviewWindow* widget = runtime.find_window(window.label());
  if (widget == nullptr) return error("window not found: " + window.label());
  const qreal ratio = widget->devicePixelRatioF();
  const QSize size = outer ? widget->frameGeometry().size() : widget->size();
  return json{{"width", static_cast<int>(size.width() * ratio)}, {"height", static_cast<int>(size.height() * ratio)}};
}

Result<json> window_command(Runtime& runtime, const PluginCall& call) {
  const Window window = target_of(call);
  const std::string& command = call.command;
  // Placed before the label check because it needs no target window.
  if (command == "get_all_windows") return json(call.app.window_labels());
  if (window.label().empty()) {
    // The handle's label is empty here, so the name that was asked for is read from the arguments
    // again.
    return error("window not found: " + quoted_prefix(member<std::string>(call.args, "label", call.window.label())));
  }
  if (command == "show") return as_json(window.show());
  if (command == "unminimize") return as_json(window.unminimize());
  if (command == "minimize") return as_json(window.minimize());
  if (command == "maximize") return as_json(window.maximize());
  if (command == "unmaximize") return as_json(window.unmaximize());
  if (command == "toggle_maximize") return as_json(window.toggle_maximize());
  if (command == "internal_toggle_maximize") {
    WebviewWindow* widget = runtime.find_window(window.label());
    // A window that cannot be resized is left as it is and the page still gets a success; plain
    // toggle_maximize makes no such check.
    if (widget != nullptr && !widget->resizable()) return json(nullptr);
    return as_json(window.toggle_maximize());
  }
  if (command == "set_focus") return as_json(window.set_focus());
  if (command == "close") return as_json(window.close());
  if (command == "center") return as_json(window.center());
  if (command == "start_dragging") return as_json(window.start_dragging());
  // Without a usable "value", set_resizable means true and set_always_on_top means false.
  if (command == "set_resizable") return as_json(window.set_resizable(member(call.args, "value", true)));
  if (command == "set_always_on_top") return as_json(window.set_always_on_top(member(call.args, "value", false)));
  if (command == "set_min_size") {
    // A missing side is passed as 0, unlike in set_size, which insists on both;
    // Window::set_min_size still checks the pair.
    return as_json(window.set_min_size(member(call.args, "width", 0.0), member(call.args, "height", 0.0)));
  }
  if (command == "set_size") {
    const auto width = optional_number(call.args, "width");
    const auto height = optional_number(call.args, "height");
    if (!width || !height || *width <= 0 || *height <= 0) return error("set_size needs a positive width and height");
    return as_json(window.set_size(*width, *height));
  }
  if (command == "is_maximized") return as_json(window.is_maximized());
  if (command == "is_minimized") return as_json(window.is_minimized());
  if (command == "is_visible") return as_json(window.is_visible());
  if (command == "is_focused") return as_json(window.is_focused());
  if (command == "is_resizable") {
    WebviewWindow* widget = runtime.find_window(window.label());
    // If the widget is gone by now, this and the following widget reads answer a neutral value
    // (false, 1.0 or an empty title), while size_of reports an error.
    return json(widget != nullptr && widget->resizable());
  }
  if (command == "inner_size") return size_of(runtime, window, false);
  if (command == "outer_size") return size_of(runtime, window, true);
  if (command == "scale_factor") {
    WebviewWindow* widget = runtime.find_window(window.label());
    return json(widget != nullptr ? widget->devicePixelRatioF() : 1.0);
  }
  if (command == "title") {
    WebviewWindow* widget = runtime.find_window(window.label());
    return json(widget != nullptr ? widget->windowTitle().toStdString() : std::string());
  }
  return error(plugin_command_not_supported("plugin:window|" + command));
}

// Options of a page-created window; the label and the address are required.
Result<WindowOptions> window_options(const json& options) {
  if (!options.is_object()) return error("create_webview_window needs an options object");
  WindowOptions result;
  // A label that is missing or not a string reads as empty and is refused by the next check.
  result.label = member<std::string>(options, "label", "");
  if (result.label.empty()) return error("create_webview_window needs a label");
  result.url = member<std::string>(options, "url", "index.html");
  result.title = member<std::string>(options, "title", "");
  result.width = member(options, "width", 800.0);
  result.height = member(options, "height", 600.0);
  // Left unset when absent, so that no minimum or position is mistaken for a request of 0.
  result.min_width = optional_number(options, "minWidth");
  result.min_height = optional_number(options, "minHeight");
  result.x = optional_number(options, "x");
  result.y = optional_number(options, "y");
  result.center = member(options, "center", false);
  result.decorations = member(options, "decorations", true);
  result.visible = member(options, "visible", true);
  result.resizable = member(options, "resizable", true);
  result.focus = member(options, "focus", true);
  result.always_on_top = member(options, "alwaysOnTop", false);
  result.skip_taskbar = member(options, "skipTaskbar", false);
  // Only the application's own documents may be opened.
  const std::string& url = result.url;
  const bool relative = url.find(':') == std::string::npos || url.find(':') > url.find_first_of("/?#");
  // The added slash makes the match end with the origin, so a longer host that merely begins the
  // same way is refused.
  if (!relative && !url.starts_with(std::string(APP_ORIGIN) + "/")) {
    return error("a window can only show the application's own pages, not " + quoted_prefix(url));
  }
  return result;
}

Result<json> webview_command(const PluginCall& call) {
  if (call.command == "create_webview_window") {
    // Accepts the options under "options" or as the arguments themselves.
    auto options = window_options(call.args.is_object() && call.args.contains("options") ? call.args["options"]
                                                                                          : call.args);
    if (!options) return Error{options.error()};
    auto created = call.app.create_window(options.value());
    if (!created) return Error{created.error()};
    return json(nullptr);
  }
  if (call.command == "get_all_webviews") {
    json list = json::array();
    // Each window is listed as one webview that shares its label.
    for (const auto& label : call.app.window_labels()) list.push_back({{"label", label}, {"windowLabel", label}});
    return list;
  }
  return error(plugin_command_not_supported("plugin:webview|" + call.command));
}

Result<json> event_command(Runtime& runtime, const PluginCall& call) {
  // Read before the command is told apart, so unlisten needs the event's name as well as its id.
  // Past this check the arguments are known to be an object, since anything else gives an empty
  // name.
  const std::string event = member<std::string>(call.args, "event", "");
  if (event.empty()) return error("an event needs a name");
  const json payload = call.args.is_object() && call.args.contains("payload") ? call.args["payload"] : json(nullptr);
  if (call.command == "listen") {
    // 0 stands for a missing or unusable handler, so a page cannot listen with callback 0.
    const auto handler = call.args.is_object() && call.args.contains("handler") && call.args["handler"].is_number_unsigned()
                             ? call.args["handler"].get<std::uint64_t>()
                             : 0;
    if (handler == 0) return error("listen needs a handler callback");
    // The first field is 0 as the listener has no id yet; the page gets add_listener's result to
    // pass to unlisten later. The cast is unchecked and relies on call.page being a Document.
    return json(runtime.add_listener(EventListener{0, event, call.window.label(),
                                                   std::static_pointer_cast<Document>(call.page), handler}));
  }
  if (call.command == "unlisten") {
    // Without a valid id nothing is removed, yet the page still gets null and no error.
    if (call.args.contains("eventId") && call.args["eventId"].is_number_unsigned()) {
      runtime.remove_listener(call.args["eventId"].get<std::uint64_t>());
    }
    return json(nullptr);
  }
  if (call.command == "emit") {
    call.app.emit(event, payload);
    return json(nullptr);
  }
  if (call.command == "emit_to") {
    // The target must be a plain label; an object given here reads as empty and is refused.
    const std::string target = member<std::string>(call.args, "target", "");
    if (target.empty()) return error("emit_to needs a target window label");
    call.app.emit_to(target, event, payload);
    return json(nullptr);
  }
  return error(plugin_command_not_supported("plugin:event|" + call.command));
}

Plugin plugin_from(std::string name, std::function<Result<json>(const PluginCall&)> run) {
  Plugin plugin;
  plugin.name = std::move(name);
  // Returns true even for unknown commands, because `run` has already answered those with its own
  // "not supported" error and a resolver should not be answered again.
  plugin.handle = [run = std::move(run)](PluginCall& call) {
    call.resolver.answer(run(call));
    return true;
  };
  return plugin;
}

}  // namespace

// The handlers keep a reference to the runtime, so it must outlive the plugins. webview_command
// needs none, as it reaches the runtime through call.app.
std::vector<Plugin> core_plugins(Runtime& runtime) {
  std::vector<Plugin> plugins;
  plugins.push_back(plugin_from("window", [&runtime](const PluginCall& call) { return window_command(runtime, call); }));
  plugins.push_back(plugin_from("webview", webview_command));
  plugins.push_back(plugin_from("event", [&runtime](const PluginCall& call) { return event_command(runtime, call); }));
  return plugins;
}

}  // namespace nuvik::framework::detail
