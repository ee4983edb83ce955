/*
 * Creates the tray icon and reacts to it. setup_tray hands both event handlers to the framework;
 * the open item and a left click lead to show_main_window, and the quit item ends the application
 * with code 0.
 */
#include "lib/app/tray.hpp"

#include "config/identity.hpp"
#include "config/window.hpp"

#include <iostream>

namespace nuvik::app {

Result<Unit> setup_tray(framework::App& app) {
  framework::TrayIcon tray{
      .id = TRAY_ID,
      .menu = {{.id = TRAY_OPEN_ITEM, .label = "打开纽维"}, {.id = TRAY_QUIT_ITEM, .label = "退出"}},
      .menu_on_left_click = false,
      .tooltip = std::string(config::PRODUCT_NAME),
      .icon = app.default_window_icon(),
      .on_menu_event = on_tray_menu_event,
      .on_icon_event = on_tray_icon_event,
  };
  auto built = app.add_tray_icon(std::move(tray));
  // A failed tray is only logged, and setup still reports success, so the application starts
  // without one.
  if (!built) std::cerr << "托盘初始化失败: " << built.error() << std::endl;
  return Unit{};
}

void on_tray_menu_event(framework::App& app, const std::string& item_id) {
  if (item_id == TRAY_OPEN_ITEM) {
    show_main_window(app);
  } else if (item_id == TRAY_QUIT_ITEM) {
    app.exit(0);
  }
}

void on_tray_icon_event(framework::App& app, const framework::TrayIconEvent& event) {
  // Only the release counts, so a press followed by its release shows the window once.
  if (event.kind == framework::TrayIconEvent::Kind::Click && event.button == framework::MouseButton::Left &&
      event.state == framework::ButtonState::Up) {
    show_main_window(app);
  }
}

void show_main_window(framework::App& app) {
  // Looked up at each event; with no such window the request does nothing.
  const auto window = app.window(config::MAIN_WINDOW_LABEL);
  if (!window) return;
  // Each step is tried even when the one before it failed; nothing is reported.
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

}  // namespace nuvik::app
