#pragma once

#include "framework/plugin.hpp"

#include <vector>

namespace nuvik::framework::detail {

class Runtime;

// The plugins every application has: window, webview and event.
std::vector<Plugin> core_plugins(Runtime& runtime);

}  // namespace nuvik::framework::detail
