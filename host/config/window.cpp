#include "config/window.hpp"

#include "config/identity.hpp"

namespace nuvik::config {

WindowConfig main_window() {
  WindowConfig window;
  window.label = std::string(MAIN_WINDOW_LABEL);
  window.url = "index.html";
  window.title = std::string(PRODUCT_NAME);
  // The login page's size; the page applies its own presets once it runs.
  window.width = 340;
  window.height = 500;
  window.minWidth = 340;
  window.minHeight = 500;
  window.center = true;
  // The page draws its own title bar and shows the window once it has sized it.
  window.decorations = false;
  window.visible = false;
  // Drag-and-drop inside the page runs on the page's own events.
  window.dragDropEnabled = false;
  window.create = true;
  return window;
}

std::vector<WindowConfig> configured_windows() { return {main_window()}; }

}  // namespace nuvik::config
