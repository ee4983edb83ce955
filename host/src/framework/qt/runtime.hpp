#pragma once

#include "framework/app.hpp"
#include "framework/command.hpp"
#include "framework/context.hpp"
#include "framework/plugin.hpp"
#include "framework/qt/byte_bodies.hpp"
#include "framework/tray.hpp"
#include "framework/worker_pool.hpp"

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

class QApplication;
class QWebEngineProfile;
class QSystemTrayIcon;

namespace nuvik::framework::detail {

class WebviewWindow;
class Document;

// An application-event listener of one page.
struct EventListener {
  std::uint64_t id = 0;
  std::string event;
  std::string window_label;
  std::weak_ptr<Document> document;
  std::uint64_t callback_id = 0;
};

// Everything the running application owns. Never destroyed: the process ends from
// run() once the loop has ended and the clean-up (windows, managed state, toolkit) is done.
class Runtime {
 public:
  Runtime(AppContext context, std::vector<Plugin> plugins,
          std::unordered_map<std::type_index, std::shared_ptr<void>> states, CommandHandler handler,
          std::function<Result<Unit>(App&)> setup);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  // Creates the toolkit application and the web profile (after the scheme is registered).
  Result<Unit> start_toolkit();
  [[noreturn]] void run(const std::function<void(App&, const RunEvent&)>& on_event);

  App app() { return App(this); }
  static Runtime& of(const App& app) { return *app.runtime_; }
  static const AppContext& context_of(const App& app) { return app.runtime_->context_; }
  const AppContext& context() const { return context_; }
  void* state_of(std::type_index type) const;

  Result<Window> create_window(const WindowOptions& options);
  WebviewWindow* find_window(std::string_view label) const;
  std::vector<std::string> window_labels() const;
  void on_window_destroyed(const std::string& label);
  // The document-start scripts of every plugin for a window, bridge first.
  QString document_scripts_for(const std::string& window_label);
  void refresh_document_scripts();

  // The answers' bytes that pages have yet to fetch.
  const std::shared_ptr<ByteBodies>& bodies() const { return bodies_; }

  // A message from a page's bridge.
  void on_page_message(WebviewWindow& window, const QString& text);

  Result<Unit> add_tray_icon(TrayIcon icon);

  std::uint64_t add_listener(EventListener listener);
  void remove_listener(std::uint64_t id);
  void emit_event(const std::string* window_label, const std::string& event, const nlohmann::json& payload);

  // Runs `work` on the main thread: now when already there, else queued in order. Work
  // from another thread once the toolkit application has gone is dropped.
  void on_main_thread(std::function<void()> work);
  void spawn(std::function<void()> task, FailureHandler on_failure) {
    pool_.submit(std::move(task), std::move(on_failure));
  }
  void spawn_blocking(std::function<void()> task, FailureHandler on_failure) {
    blocking_pool_.submit(std::move(task), std::move(on_failure));
  }
  // Ends the event loop with `code`, from any thread. Once the loop has ended, only the
  // main thread's request counts: it cleans up and ends the process with `code`.
  void request_exit(int code);

 private:
  void dispatch_plugin(WebviewWindow& window, const std::string& cmd, nlohmann::json args, Resolver resolver,
                       const std::shared_ptr<Document>& document, const std::string& origin);
  [[noreturn]] static void fatal(const std::string& message);
  // The framework's clean-up, then the end of the process with `code`.
  [[noreturn]] void finish(int code);
  void shutdown();

  AppContext context_;
  std::vector<Plugin> plugins_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  CommandHandler handler_;
  std::function<Result<Unit>(App&)> setup_;
  std::unique_ptr<QApplication> application_;
  QWebEngineProfile* profile_ = nullptr;
  std::shared_ptr<ByteBodies> bodies_ = std::make_shared<ByteBodies>();
  std::unique_ptr<QObject> scheme_handler_;
  std::vector<std::pair<std::string, WebviewWindow*>> windows_;  // creation order
  std::vector<std::unique_ptr<QSystemTrayIcon>> trays_;
  std::vector<EventListener> listeners_;
  std::uint64_t next_listener_id_ = 1;
  WorkerPool pool_;
  WorkerPool blocking_pool_;
  const std::thread::id main_thread_ = std::this_thread::get_id();
  bool finishing_ = false;  // main thread only
  // Guards what other threads hand to the application's queue (work, an exit) against
  // the application going away meanwhile.
  std::mutex application_mutex_;
  bool loop_takes_exit_ = false;
};

}  // namespace nuvik::framework::detail
