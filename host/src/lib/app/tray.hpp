#pragma once

#include "framework/app.hpp"
#include "framework/result.hpp"
#include "framework/tray.hpp"

#include <string>

namespace nuvik::app {

inline constexpr char TRAY_ID[] = "main-tray";
inline constexpr char TRAY_OPEN_ITEM[] = "open";
inline constexpr char TRAY_QUIT_ITEM[] = "quit";

// The setup hook: the tray icon with its menu. Never fails: a tray that cannot be built
// is one line on standard error and the application runs without it.
Result<Unit> setup_tray(framework::App& app);

void on_tray_menu_event(framework::App& app, const std::string& item_id);
void on_tray_icon_event(framework::App& app, const framework::TrayIconEvent& event);

// Restores, shows and focuses the window "main", when it still exists.
void show_main_window(framework::App& app);

}  // namespace nuvik::app
