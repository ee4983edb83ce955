#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nuvik {

// The value of an environment variable; none when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

std::optional<std::string> environment_variable(const char* name);

// A Wayland session: XDG_SESSION_TYPE is "wayland", or WAYLAND_DISPLAY is set, whatever DISPLAY
// says. There the screen is captured through the desktop portal only: X11 capture of the
// XWayland screen sees the X clients alone and streams black frames without an error.
bool is_wayland_session(const EnvironmentLookup& lookup);

}  // namespace nuvik
