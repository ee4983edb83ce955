/*
 * Decides from environment variables whether the session is Wayland; the lookup is a parameter, so
 * the decision does not depend on the real environment.
 */
#include "screen_capture/capture_system.hpp"

#include <cstdlib>

namespace nuvik {

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool is_wayland_session(const EnvironmentLookup& lookup) {
  if (lookup("XDG_SESSION_TYPE") == "wayland") return true;
  const std::optional<std::string> wayland_display = lookup("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as unset.
  return wayland_display.has_value() && !wayland_display->empty();
}

}  // namespace nuvik
