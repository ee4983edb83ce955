#pragma once

#include "framework/context.hpp"
#include "framework/image.hpp"
#include "framework/result.hpp"
#include "framework/task_failure.hpp"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace nuvik::framework {

namespace detail {
class Runtime;
}

struct TrayIcon;

// A window of the application, found by its label. The handle stays valid after the
// window closes: its operations then fail with "window not found". Main thread only.
class Window {
 public:
  Window() = default;

  [[nodiscard]] const std::string& label() const { return label_; }

  Result<Unit> show() const;
  Result<Unit> hide() const;
  Result<Unit> unminimize() const;
  Result<Unit> minimize() const;
  Result<Unit> maximize() const;
  Result<Unit> unmaximize() const;
  Result<Unit> toggle_maximize() const;
  Result<Unit> set_focus() const;
  Result<Unit> close() const;
  // Centres the window on its screen; on Wayland, where a window cannot place itself, nothing.
  Result<Unit> center() const;
  // Moves the window with the pointer while its primary button is held.
  Result<Unit> start_dragging() const;
  Result<Unit> set_resizable(bool resizable) const;
  Result<Unit> set_always_on_top(bool on_top) const;
  Result<Unit> set_min_size(double width, double height) const;  // logical pixels
  Result<Unit> set_size(double width, double height) const;      // logical pixels
  // As the window system shows it; the window's "nuvik://resize" event follows each change.
  Result<bool> is_maximized() const;
  Result<bool> is_minimized() const;
  Result<bool> is_visible() const;
  Result<bool> is_focused() const;
  // The overlay on the window's icon (the taskbar mark); nothing removes it.
  Result<Unit> set_overlay_icon(const std::optional<RgbaImage>& overlay) const;

 private:
  friend class detail::Runtime;
  friend class App;
  Window(detail::Runtime* runtime, std::string label) : runtime_(runtime), label_(std::move(label)) {}
  detail::Runtime* runtime_ = nullptr;
  std::string label_;
};

enum class RunEventKind { Ready, ExitRequested, Exit };

struct RunEvent {
  RunEventKind kind;
  int exit_code = 0;
};

// The running application. A cheap handle; everything but `spawn`, `exit` and the
// channel and resolver paths is main-thread only.
class App {
 public:
  App() = default;

  [[nodiscard]] std::optional<Window> window(std::string_view label) const;
  [[nodiscard]] std::vector<std::string> window_labels() const;
  [[nodiscard]] const RgbaImage& default_window_icon() const;
  [[nodiscard]] const PackageInfo& package() const;

  Result<Window> create_window(const WindowOptions& options) const;
  // The tray keeps the icon alive until the application exits.
  Result<Unit> add_tray_icon(TrayIcon icon) const;

  // Application events to the listeners of every window, or of one window.
  void emit(const std::string& event, const nlohmann::json& payload) const;
  void emit_to(const std::string& window_label, const std::string& event, const nlohmann::json& payload) const;

  // Re-evaluates every plugin's document-start script for the windows' next documents.
  void refresh_document_scripts() const;

  // Runs `task` on the worker pool; nothing waits for it. Any thread. A task that ends
  // abnormally (throws) hands its failure's description to `on_failure`, on the worker,
  // and the pool goes on: the call it serves answers that text. Outside a running
  // application (a handle made without one, as in tests) the task runs at once, here.
  void spawn(std::function<void()> task, FailureHandler on_failure) const;
  // The same on the pool for work that may block for a long while (seconds).
  void spawn_blocking(std::function<void()> task, FailureHandler on_failure) const;
  // Asks the event loop to end with `code`. Any thread. Once the loop has ended, a request
  // from the main thread (the exit event's handler) cleans up and ends the process with
  // `code`; one from another thread changes nothing, as the process is already ending.
  void exit(int code) const;

  // The managed state of type T registered with the builder.
  template <class T>
  [[nodiscard]] T& state() const {
    return *static_cast<T*>(state_of(typeid(T)));
  }

  // Hands the main thread to the event loop. The process ends with the loop's exit
  // code once the loop has ended and the framework has cleaned up.
  [[noreturn]] void run(const std::function<void(App&, const RunEvent&)>& on_event);

 private:
  friend class detail::Runtime;
  friend class AppBuilder;
  explicit App(detail::Runtime* runtime) : runtime_(runtime) {}
  [[nodiscard]] void* state_of(std::type_index type) const;
  detail::Runtime* runtime_ = nullptr;
};

}  // namespace nuvik::framework
