/*
 * Window and App are light handles over the one detail::Runtime. A Window call looks its widget up
 * by label each time, so a handle kept after its window is gone yields an error instead of
 * touching a dead widget. App calls go straight to the runtime and have a defined outcome without
 * one: an error, an empty value, no effect, or for run() the end of the process. AppBuilder
 * collects the parts and build() turns them into the runtime behind the first App.
 */
#include "framework/app.hpp"

#include "framework/builder.hpp"
#include "framework/qt/runtime.hpp"
#include "framework/qt/webview_window.hpp"
#include "framework/tray.hpp"
#include "framework/value_text.hpp"
#include "framework/window_geometry.hpp"

#include <QWindow>

namespace nuvik::framework {
namespace {

// Returned by reference when there is no runtime, so these have to outlive each caller and cannot
// be locals.
const RgbaImage EMPTY_IMAGE;
const PackageInfo EMPTY_PACKAGE;

// The one place where a missing runtime and an unknown label become the same error. The pointer is
// borrowed and meant for immediate use.
Result<detail::WebviewWindow*> find(detail::Runtime* runtime, const std::string& label) {
  detail::WebviewWindow* window = runtime != nullptr ? runtime->find_window(label) : nullptr;
  if (window == nullptr) return error("window not found: " + quoted_prefix(label));
  return window;
}

// Success means only that the window was found and the operation was called; what the window
// system makes of the request is not reported.
template <class Operation>
Result<Unit> with_window(detail::Runtime* runtime, const std::string& label, Operation&& operation) {
  auto window = find(runtime, label);
  if (!window) return Error{window.error()};
  operation(*window.value());
  return Unit{};
}

// Like with_window, but the query's answer is the result, so "false" and "no such window" stay
// distinct for the caller.
template <class Query>
Result<bool> query_window(detail::Runtime* runtime, const std::string& label, Query&& query) {
  auto window = find(runtime, label);
  if (!window) return Error{window.error()};
  return query(*window.value());
}

}  // namespace

Result<Unit> Window::show() const {
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) { w.show(); });
}
Result<Unit> Window::hide() const {
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) { w.hide(); });
}
Result<Unit> Window::unminimize() const {
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) {
    // Clears just the minimized bit, so a window that was maximized before keeps that state when
    // it comes back.
    if (w.isMinimized()) w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
  });
}
Result<Unit> Window::minimize() const {
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) { w.showMinimized(); });
}
// Maximising follows the state the window system shows, which may not be the one last asked for.
Result<Unit> Window::maximize() const {
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) { w.request_maximized(true); });
}
Result<Unit> Window::unmaximize() const {
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) {
    // Either sign of being maximized is enough to ask for the change; with neither, no request is
    // made and the call still succeeds.
    if (w.shown_maximized() || w.isMaximized()) w.request_maximized(false);
  });
}
Result<Unit> Window::toggle_maximize() const {
  // Inverts the state is_maximized() reports, so a toggle does the opposite of what the page was
  // last able to see.
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) { w.request_maximized(!w.shown_maximized()); });
}
Result<Unit> Window::set_focus() const {
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) { w.activate(); });
}
Result<Unit> Window::close() const {
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) { w.close(); });
}
Result<Unit> Window::center() const {
  return with_window(runtime_, label_, [](detail::WebviewWindow& w) { w.center_on_screen(); });
}
// Does not use with_window because the outcome matters here: a refused move has to reach the
// caller as an error.
Result<Unit> Window::start_dragging() const {
  auto window = find(runtime_, label_);
  if (!window) return Error{window.error()};
  if (!window.value()->start_system_move()) return error("the window system refused to move the window");
  return Unit{};
}
Result<Unit> Window::set_resizable(bool resizable) const {
  return with_window(runtime_, label_, [resizable](detail::WebviewWindow& w) { w.set_resizable(resizable); });
}
Result<Unit> Window::set_always_on_top(bool on_top) const {
  return with_window(runtime_, label_, [on_top](detail::WebviewWindow& w) { w.set_always_on_top(on_top); });
}
Result<Unit> Window::set_min_size(double width, double height) const {
  // The size is checked before the window is looked up, so a bad size is reported even for an
  // unknown label.
  auto checked = check_window_size(width, height, true);
  if (!checked) return checked;
  return with_window(runtime_, label_, [=](detail::WebviewWindow& w) {
    // The window gets the size fitted to its available area, which may differ from the one asked
    // for.
    const LogicalSize least = fit_to_screen({width, height}, w.available_size());
    w.set_min_size(least.width, least.height);
  });
}
Result<Unit> Window::set_size(double width, double height) const {
  auto checked = check_window_size(width, height);
  if (!checked) return checked;
  return with_window(runtime_, label_, [=](detail::WebviewWindow& w) {
    const LogicalSize size = fit_to_screen({width, height}, w.available_size());
    w.set_logical_size(size.width, size.height);
  });
}
Result<bool> Window::is_maximized() const {
  return query_window(runtime_, label_, [](detail::WebviewWindow& w) { return w.shown_maximized(); });
}
Result<bool> Window::is_minimized() const {
  return query_window(runtime_, label_, [](detail::WebviewWindow& w) { return w.isMinimized(); });
}
Result<bool> Window::is_visible() const {
  return query_window(runtime_, label_, [](detail::WebviewWindow& w) { return w.isVisible(); });
}
Result<bool> Window::is_focused() const {
  return query_window(runtime_, label_, [](detail::WebviewWindow& w) { return w.isActiveWindow(); });
}
Result<Unit> Window::set_overlay_icon(const std::optional<RgbaImage>& overlay) const {
  // Capturing by reference is fine as with_window runs the operation before it returns. An empty
  // optional is passed on as it is.
  return with_window(runtime_, label_, [&overlay](detail::WebviewWindow& w) { w.set_overlay(overlay); });
}

// Tells whether the window exists now. The handle owns a copy of the label, so the caller's view
// may end after the call, and later calls look the window up again.
std::optional<Window> App::window(std::string_view label) const {
  if (runtime_ == nullptr || runtime_->find_window(label) == nullptr) return std::nullopt;
  return Window(runtime_, std::string(label));
}

std::vector<std::string> App::window_labels() const {
  return runtime_ != nullptr ? runtime_->window_labels() : std::vector<std::string>{};
}

const RgbaImage& App::default_window_icon() const {
  return runtime_ != nullptr ? runtime_->context().default_window_icon : EMPTY_IMAGE;
}

const PackageInfo& App::package() const {
  return runtime_ != nullptr ? runtime_->context().package : EMPTY_PACKAGE;
}

// Options are checked before the runtime sees them, so a rejected set creates nothing.
Result<Window> App::create_window(const WindowOptions& options) const {
  if (runtime_ == nullptr) return error("the application is not running");
  auto checked = check_window_options(options);
  if (!checked) return Error{checked.error()};
  return runtime_->create_window(options);
}

Result<Unit> App::add_tray_icon(TrayIcon icon) const {
  if (runtime_ == nullptr) return error("the application is not running");
  return runtime_->add_tray_icon(std::move(icon));
}

void App::emit(const std::string& event, const nlohmann::json& payload) const {
  // A null label addresses no particular window; emit_to passes the address of its label instead,
  // which is valid only during the call.
  if (runtime_ != nullptr) runtime_->emit_event(nullptr, event, payload);
}

void App::emit_to(const std::string& window_label, const std::string& event, const nlohmann::json& payload) const {
  if (runtime_ != nullptr) runtime_->emit_event(&window_label, event, payload);
}

void App::refresh_document_scripts() const {
  if (runtime_ != nullptr) runtime_->refresh_document_scripts();
}

void App::spawn(std::function<void()> task, FailureHandler on_failure) const {
  if (runtime_ != nullptr) {
    runtime_->spawn(std::move(task), std::move(on_failure));
  } else {
    // With no runtime to hand the task to, run_guarded gets it within this call, so the task is
    // not silently dropped and its failure handler still goes along.
    run_guarded(task, on_failure);
  }
}

void App::spawn_blocking(std::function<void()> task, FailureHandler on_failure) const {
  if (runtime_ != nullptr) {
    runtime_->spawn_blocking(std::move(task), std::move(on_failure));
  } else {
    run_guarded(task, on_failure);
  }
}

void App::exit(int code) const {
  if (runtime_ != nullptr) runtime_->request_exit(code);
}

// The pointer is untyped and keyed by type, so the caller must cast it back to the very type it
// asked for, after checking for null.
void* App::state_of(std::type_index type) const {
  return runtime_ != nullptr ? runtime_->state_of(type) : nullptr;
}

void App::run(const std::function<void(App&, const RunEvent&)>& on_event) {
  // Ends the process with status 101 at once, without static destructors or atexit handlers.
  if (runtime_ == nullptr) std::_Exit(101);
  runtime_->run(on_event);
}

// Plugins add up in the order of the calls, whereas a second invoke_handler or setup replaces the
// first.
AppBuilder& AppBuilder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(std::function<Result<Unit>(App& app)> hook) {
  setup_ = std::move(hook);
  return *this;
}

// Callable only on an rvalue because it moves the plugins, states, handler and hook out; the
// builder is spent afterwards, even when an error is returned.
Result<App> AppBuilder::build(AppContext context) && {
  // The runtime lives until the process ends: run() never returns.
  auto* runtime = new detail::Runtime(std::move(context), std::move(plugins_), std::move(states_),
                                      std::move(handler_), std::move(setup_));
  // The toolkit has to start before an App is handed out, so a start failure reaches the caller as
  // an error and not as a half-working App.
  auto started = runtime->start_toolkit();
  if (!started) return Error{started.error()};
  return App(runtime);
}

std::string plugin_command_not_supported(std::string_view full_name) {
  return quoted_prefix(full_name) + " is not supported on this platform";
}

}  // namespace nuvik::framework
