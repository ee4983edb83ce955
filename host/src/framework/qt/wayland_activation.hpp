#pragma once

#include <optional>
#include <string>

namespace nuvik::framework::detail {

// A token with which a window may ask the Wayland compositor to activate it (xdg-activation-v1),
// made on a connection of its own to the compositor of WAYLAND_DISPLAY; nothing where there is no
// such compositor or it offers no activation. The token names no input event: a compositor that
// honours only tokens of the user's own input may still refuse it.
std::optional<std::string> new_activation_token(const std::string& app_id);

}  // namespace nuvik::framework::detail
