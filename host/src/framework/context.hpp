#pragma once

#include "framework/image.hpp"
#include "framework/result.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvik::framework {

// The origin every application page is served from; IPC is answered only for it.
inline constexpr std::string_view APP_ORIGIN = "nuvik://localhost";

// A window the framework creates. Sizes and positions are logical pixels.
struct WindowOptions {
  std::string label;
  std::string url = "index.html";  // relative to the application origin
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  bool decorations = true;
  bool visible = true;
  bool resizable = true;
  bool focus = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool maximized = false;
};

// One file answered to the web view.
struct Asset {
  std::string content_type;
  std::vector<std::uint8_t> body;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string identifier;  // also names the folder of the web view's persistent data
};

// Whether a granted plugin call may reach an address (its serialised form), by the
// scopes that came with the grant. Empty when the grant carries no scope.
using ScopeCheck = std::function<bool(std::string_view url)>;

// Everything the application is built from. Read-only once built; the callables may be
// called from any thread.
struct AppContext {
  PackageInfo package;
  std::vector<WindowOptions> windows;  // created hidden-or-shown at start, in this order
  // Answers a request target ("/index.html?overlay=share") of the application origin.
  std::function<Result<Asset>(std::string_view target)> assets;
  RgbaImage default_window_icon;
  // The permission tables: command ("plugin:window|set_size") x window label x origin.
  // Granted: the check of the grant's scopes, handed to the plugin with the call. An
  // error holds the not-allowed text the page's promise rejects with.
  std::function<Result<ScopeCheck>(std::string_view command, std::string_view window_label,
                                   std::string_view origin)>
      check_permission;
  // The opener plugin's scope over the serialised address.
  std::function<bool(std::string_view url)> opener_allows;
};

}  // namespace nuvik::framework
