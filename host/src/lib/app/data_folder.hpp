#pragma once

#include <filesystem>

#include "screen_capture/capture_system.hpp"

namespace nuvik::app {

// The user's data folder, where the web view keeps its data too: XDG_DATA_HOME when it is an
// absolute path, else ~/.local/share.
std::filesystem::path user_data_folder(const EnvironmentLookup& lookup);

// The application's own file `name` in the user's data folder, below the application's identifier.
std::filesystem::path app_data_file(const EnvironmentLookup& lookup, const char* name);

}  // namespace nuvik::app
