/*
 * Plain data describing a tray icon: its menu, its picture and two handlers, one given the id of a
 * menu item, the other a mouse event.
 */
#pragma once

#include "framework/image.hpp"

#include <functional>
#include <string>
#include <vector>

namespace nuvik::framework {

class App;

struct MenuItem {
  std::string id;
  std::string label;
  bool enabled = true;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  Kind kind = Kind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

// A notification-area icon with its menu. Handlers run on the main thread.
struct TrayIcon {
  std::string id;
  std::vector<MenuItem> menu;
  bool menu_on_left_click = true;
  std::string tooltip;
  RgbaImage icon;
  // Both handlers start empty, and calling an empty std::function throws std::bad_function_call.
  std::function<void(App&, const std::string& item_id)> on_menu_event;
  std::function<void(App&, const TrayIconEvent& event)> on_icon_event;
};

}  // namespace nuvik::framework
