#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nuvik::config {

// One window the framework creates from the configuration. Sizes are logical pixels;
// an unset optional means "no value of its own", so the framework's default applies.
struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 0;
  double height = 0;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  bool decorations = true;
  bool visible = true;
  bool dragDropEnabled = true;
  bool create = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool alwaysOnTop = false;
  bool alwaysOnBottom = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> userAgent;
  std::optional<std::string> theme;
  std::optional<std::string> windowClassname;
  std::optional<std::string> parent;
  std::optional<std::string> proxyUrl;
  std::optional<bool> devtools;
  std::optional<std::string> backgroundColor;
};

inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";

// The window "main": hidden, undecorated, at the login page's size until the page sizes it.
WindowConfig main_window();

// Every window of the configuration, in creation order (only "main").
std::vector<WindowConfig> configured_windows();

}  // namespace nuvik::config
