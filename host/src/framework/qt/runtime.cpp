/*
 * Owns the application from toolkit start to process end. start_toolkit makes the QApplication and
 * the web profile, run opens the windows and turns the event loop, and finish tears everything
 * down in a fixed order and ends the process without returning. In between, on_page_message passes
 * page calls to the command handler or a plugin, and their answers go back through the calling
 * Document. Other threads reach the main loop through on_main_thread and request_exit, which share
 * application_mutex_ with the start and the shutdown.
 */
#include "framework/qt/runtime.hpp"

#include "framework/qt/asset_scheme.hpp"
#include "framework/qt/core_plugins.hpp"
#include "framework/qt/document.hpp"
#include "framework/qt/translations.hpp"
#include "framework/qt/webview_window.hpp"
#include "framework/page_message.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>
#include <QSystemTrayIcon>
#include <QWebEngineProfile>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

// The page scripts are compiled into this static library; make sure they are linked in.
static void load_page_scripts() { Q_INIT_RESOURCE(scripts); }

namespace nuvik::framework::detail {
namespace {

constexpr std::size_t WORKER_THREADS = 4;
// Waiting work (a capture that takes up to seconds) runs apart, so it never holds up
// the network commands on the workers.
constexpr std::size_t BLOCKING_THREADS = 8;
constexpr std::string_view PLUGIN_PREFIX = "plugin:";

QString read_resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The folder of the web view's persistent data, under the user's data folder
// (XDG_DATA_HOME when set).
QString web_data_folder(const std::string& identifier) {
  // With the data folder /home/u/.local/share and the identifier "demo" this is
  // /home/u/.local/share/demo/webview.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
      .filePath(QString::fromStdString(identifier) + QStringLiteral("/webview"));
}

}  // namespace

Runtime::Runtime(AppContext context, std::vector<Plugin> plugins,
                 std::unordered_map<std::type_index, std::shared_ptr<void>> states, CommandHandler handler,
                 std::function<Result<Unit>(App&)> setup)
    : context_(std::move(context)),
      states_(std::move(states)),
      handler_(std::move(handler)),
      setup_(std::move(setup)),
      pool_(WORKER_THREADS),
      blocking_pool_(BLOCKING_THREADS) {
  // The core plugins come first, so their start hooks and document scripts run before those of the
  // application's plugins.
  plugins_ = core_plugins(*this);
  for (auto& plugin : plugins) plugins_.push_back(std::move(plugin));
}

Runtime::~Runtime() = default;

Result<Unit> Runtime::start_toolkit() {
  load_page_scripts();
  // The scheme and the context sharing are set up before the QApplication exists, because Qt
  // expects both to be settled by the time it is constructed.
  register_app_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // QApplication keeps references to argc and argv for its whole life, so they must outlast this
  // function.
  static int argc = 1;
  static char program[] = "nuvik";
  static char* argv[] = {program, nullptr};
  // The engine reports its whole GL and start-up configuration on every start; standard error
  // keeps the host's own lines. QT_LOGGING_RULES still turns it back on.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  application_ = std::make_unique<QApplication>(argc, argv);
  install_toolkit_translations(*application_);
  QApplication::setApplicationName(QString::fromStdString(context_.package.name));
  QApplication::setApplicationVersion(QString::fromStdString(context_.package.version));
  QApplication::setDesktopFileName(QString::fromStdString(context_.package.identifier));
  // on_window_destroyed decides when the last window ends the application, so Qt must not quit by
  // itself.
  QApplication::setQuitOnLastWindowClosed(false);
  const App handle = app();
  // The hooks run once the application exists but before the profile and any window, so a plugin
  // can begin its work ahead of the first document.
  for (const Plugin& plugin : plugins_) {
    if (plugin.on_toolkit_start) plugin.on_toolkit_start(handle);
  }

  const QString data_folder = web_data_folder(context_.package.identifier);
  if (!QDir().mkpath(data_folder)) return error("cannot create the web data folder " + data_folder.toStdString());
  // A profile with a storage name keeps its data on disk; one without a name would be off the
  // record.
  profile_ = new QWebEngineProfile(QString::fromStdString(context_.package.identifier), application_.get());
  profile_->setPersistentStoragePath(data_folder);
  profile_->setCachePath(data_folder + QStringLiteral("/cache"));
  // Session cookies are written to disk too, so they survive a restart.
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
  auto handler = std::make_unique<AssetSchemeHandler>(context_.assets, bodies_);
  profile_->installUrlSchemeHandler(APP_SCHEME, handler.get());
  // The profile does not own the handler, so it is kept here and must outlive the profile.
  scheme_handler_ = std::move(handler);
  const std::scoped_lock lock(application_mutex_);
  // From now on request_exit may post to the loop; a request made before exec waits in the queue.
  loop_takes_exit_ = true;
  return Unit{};
}

void Runtime::on_main_thread(std::function<void()> work) {
  // On the main thread the work is done when this returns; from other threads it is only queued,
  // so callers there cannot count on its effects.
  if (std::this_thread::get_id() == main_thread_) {
    work();
    return;
  }
  // Held across the test and the post, so shutdown cannot take the application away between them.
  const std::scoped_lock lock(application_mutex_);
  if (application_ != nullptr) QMetaObject::invokeMethod(application_.get(), std::move(work), Qt::QueuedConnection);
}

void* Runtime::state_of(std::type_index type) const {
  const auto found = states_.find(type);
  // Null for a type that was not registered, and for every type once shutdown has cleared the
  // states.
  return found == states_.end() ? nullptr : found->second.get();
}

void Runtime::fatal(const std::string& message) {
  std::cerr << message << std::endl;
  // _Exit runs no destructors or exit handlers, so nothing is cleaned up; endl has already flushed
  // the message.
  std::_Exit(101);
}

void Runtime::run(const std::function<void(App&, const RunEvent&)>& on_event) {
  App handle = app();
  // The zero timer fires once exec turns the loop. The order inside matters: the Ready event, then
  // the configured windows, then the setup hook, which can therefore find those windows. Capturing
  // on_event by reference works because run is still active while the loop runs.
  QTimer::singleShot(0, application_.get(), [this, &on_event, handle]() mutable {
    on_event(handle, RunEvent{RunEventKind::Ready});
    for (const WindowOptions& options : context_.windows) {
      auto created = create_window(options);
      if (!created) fatal("error while creating the window \"" + options.label + "\": " + created.error());
    }
    if (setup_) {
      auto done = setup_(handle);
      if (!done) fatal("error while running the setup hook: " + done.error());
    }
  });
  const int code = QApplication::exec();
  {
    const std::scoped_lock lock(application_mutex_);
    // An exit request posted after the loop has ended would not be handled, so request_exit has to
    // take its other path from here.
    loop_takes_exit_ = false;
  }
  // The event handler may call request_exit itself; that finishes the process with its own code,
  // and the lines below are not reached.
  on_event(handle, RunEvent{RunEventKind::Exit, code});
  finish(code);
}

void Runtime::finish(int code) {
  // Set before the clean-up because deleting the last window calls request_exit(0) through
  // on_window_destroyed; without the flag that would start a second finish inside this one.
  finishing_ = true;
  shutdown();
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit does not promise to flush the C streams, hence the explicit flushes before it.
  std::_Exit(code);
}

void Runtime::shutdown() {
  trays_.clear();
  while (!windows_.empty()) delete windows_.back().second;  // removes itself from windows_
  // The managed state goes while the toolkit application is still there: a state that
  // owns threads (a live capture's) stops and waits for them, and one of them may be
  // handing a message to the main thread's queue at this moment.
  states_.clear();
  // The order is fixed: the windows' pages use the profile, so they go before it, and the profile
  // points to the scheme handler, which goes after it.
  delete profile_;
  profile_ = nullptr;
  // Ending the toolkit application shuts the web engine down, which writes browser
  // storage to disk; leaving it to the process exit would lose recent writes.
  scheme_handler_.reset();
  std::unique_ptr<QApplication> application;
  {
    // From here on, work handed over by other threads is dropped.
    const std::scoped_lock lock(application_mutex_);
    application = std::move(application_);
  }
  // Destroyed with the mutex released, since code that runs during the destruction may call
  // request_exit, which takes the same mutex.
  application.reset();
}

void Runtime::request_exit(int code) {
  {
    const std::scoped_lock lock(application_mutex_);
    if (loop_takes_exit_) {
      // Queued even on the main thread, so the caller finishes its own work before the loop ends.
      QMetaObject::invokeMethod(application_.get(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
      return;
    }
  }
  // The loop has ended: the main thread cleans up and ends the process, with this code
  // when the request is its own (from the exit event) and the clean-up has not begun.
  if (std::this_thread::get_id() == main_thread_ && !finishing_) finish(code);
}

Result<Window> Runtime::create_window(const WindowOptions& options) {
  if (options.label.empty()) return error("a window needs a label");
  if (find_window(options.label) != nullptr) return error("a window labelled \"" + options.label + "\" already exists");
  // The profile is null before start_toolkit has made it and after shutdown has deleted it.
  if (profile_ == nullptr) return error("the application is not running");
  auto* window = new WebviewWindow(*this, *profile_, options);
  // The list holds plain pointers, and an entry leaves it through on_window_destroyed. The loop in
  // shutdown relies on that removal to come to an end.
  windows_.emplace_back(options.label, window);
  return Window(this, options.label);
}

WebviewWindow* Runtime::find_window(std::string_view label) const {
  for (const auto& [name, window] : windows_) {
    if (name == label) return window;
  }
  return nullptr;
}

std::vector<std::string> Runtime::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& entry : windows_) labels.push_back(entry.first);
  return labels;
}

// The window's listeners go with it, so a later window with the same label does not inherit them.
// When no window is left, the application ends with code 0.
void Runtime::on_window_destroyed(const std::string& label) {
  std::erase_if(windows_, [&](const auto& entry) { return entry.first == label; });
  std::erase_if(listeners_, [&](const EventListener& listener) { return listener.window_label == label; });
  if (windows_.empty() && profile_ != nullptr) request_exit(0);
}

QString Runtime::document_scripts_for(const std::string& window_label) {
  // The resources are read on the first call and kept for later windows.
  static const QString channel_client = read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  static const QString bridge = read_resource(QStringLiteral(":/nuvik/scripts/bridge.js"));
  static const QString navigation_guard = read_resource(QStringLiteral(":/nuvik/scripts/navigation_guard.js"));
  const nlohmann::json injected{{"windowLabel", window_label}};
  // One function wraps all the scripts, which keeps their declarations out of the page's global
  // scope. The text of bridge.js and navigation_guard.js is followed directly by an argument list,
  // so each must end in a callable expression without a semicolon. For the window "main" the
  // bridge is called with ({"windowLabel":"main"}).
  QString source = QStringLiteral("(function () {\n") + channel_client + QStringLiteral("\n") + bridge +
                   QStringLiteral("(") + QString::fromStdString(injected.dump()) + QStringLiteral(");\n") +
                   navigation_guard + QStringLiteral("(") +
                   QString::fromStdString(nlohmann::json(APP_ORIGIN).dump()) + QStringLiteral(");\n");
  const App handle = app();
  for (const Plugin& plugin : plugins_) {
    if (!plugin.document_start_script) continue;
    const std::string script = plugin.document_start_script(handle, window_label);
    if (script.empty()) continue;
    // Each plugin script has its own try block, so one that throws is logged and the next still
    // runs. A syntax error is not caught this way and would stop the whole source from running.
    source += QStringLiteral("try {\n") + QString::fromStdString(script) +
              QStringLiteral("\n} catch (error) { console.error(error); }\n");
  }
  return source + QStringLiteral("})();\n");
}

void Runtime::refresh_document_scripts() {
  for (const auto& entry : windows_) entry.second->install_document_scripts();
}

void Runtime::on_page_message(WebviewWindow& window, const QString& text) {
  PageMessage message = read_page_message(text.toStdString());
  if (!message.doc || !message.id) return;  // not a call: nothing to answer
  const auto document = window.document_for(*message.doc);
  if (!document) return;
  // The resolver shares ownership of the document, so a command may answer long after the window
  // has closed; Document::answer then drops the value. It is made before the checks below so that
  // refusals reach the page too.
  Resolver resolver([document, call_id = *message.id](bool ok, nlohmann::ordered_json value) {
    document->answer(call_id, ok, std::move(value));
  });
  const std::string origin = window.origin();
  if (origin != APP_ORIGIN) {
    resolver.reject("IPC is only answered for documents of " + std::string(APP_ORIGIN));
    return;
  }
  if (!message.call) {
    resolver.reject(message.call.error());
    return;
  }
  PageCall& page_call = message.call.value();
  Payload payload = std::move(page_call.args);
  // Bytes take the place of the JSON arguments: a call carries one or the other in its payload.
  if (page_call.bytes_base64) {
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(*page_call.bytes_base64));
    payload = std::vector<std::uint8_t>(decoded.begin(), decoded.end());
  }
  const std::string& cmd = page_call.cmd;
  if (cmd.starts_with(PLUGIN_PREFIX)) {
    // Plugins take JSON only, so a call that came with bytes reaches them with null arguments.
    auto* args = std::get_if<nlohmann::json>(&payload);
    dispatch_plugin(window, cmd, args != nullptr ? std::move(*args) : nlohmann::json(), std::move(resolver), document,
                    origin);
    return;
  }
  CommandCall call{cmd, std::move(payload), Window(this, window.label()), app(), std::move(resolver), document};
  // False means the command is unknown. The answered test keeps a handler that has already
  // answered from being followed by a second answer.
  if (!handler_ || !handler_(call)) {
    if (!call.resolver.answered()) call.resolver.reject(command_not_found(cmd));
  }
}

void Runtime::dispatch_plugin(WebviewWindow& window, const std::string& cmd, nlohmann::json args, Resolver resolver,
                              const std::shared_ptr<Document>& document, const std::string& origin) {
  const std::string_view rest = std::string_view(cmd).substr(PLUGIN_PREFIX.size());
  const auto bar = rest.find('|');
  // "plugin:dialog|save" gives the name "dialog" and the command "save". Without a bar, find
  // returns npos, so the whole rest is the name and the command stays empty.
  const std::string name(rest.substr(0, bar));
  const std::string command = bar == std::string_view::npos ? std::string() : std::string(rest.substr(bar + 1));
  Plugin* plugin = nullptr;
  for (Plugin& candidate : plugins_) {
    // The search does not stop at the first match, so the last plugin of a name wins; one from the
    // application replaces a core plugin of the same name.
    if (candidate.name == name) plugin = &candidate;
  }
  ScopeCheck scope;
  // An unknown plugin name goes through the permission check as well, so it is reported as
  // unsupported only when the check allows it. Without a check_permission function the call is
  // refused.
  if (plugin == nullptr || plugin->checked_by_permission_tables) {
    auto allowed = context_.check_permission ? context_.check_permission(cmd, window.label(), origin)
                                             : Result<ScopeCheck>(error(cmd + " not allowed"));
    if (!allowed) {
      resolver.reject(allowed.error());
      return;
    }
    scope = std::move(allowed.value());
  }
  PluginCall call{command,  std::move(args),     Window(this, window.label()), app(), std::move(resolver),
                  document, std::move(scope)};
  if (plugin == nullptr || !plugin->handle || !plugin->handle(call)) {
    if (!call.resolver.answered()) call.resolver.reject(plugin_command_not_supported(cmd));
  }
}

std::uint64_t Runtime::add_listener(EventListener listener) {
  // Any id the caller filled in is overwritten. The ids count up and are not reused, so removing
  // an old id twice cannot hit a newer listener.
  listener.id = next_listener_id_++;
  listeners_.push_back(std::move(listener));
  return listeners_.back().id;
}

void Runtime::remove_listener(std::uint64_t id) {
  std::erase_if(listeners_, [id](const EventListener& listener) { return listener.id == id; });
}

void Runtime::emit_event(const std::string* window_label, const std::string& event, const nlohmann::json& payload) {
  std::vector<std::uint64_t> gone;
  for (const EventListener& listener : listeners_) {
    // A null window_label addresses the listeners of all windows.
    if (listener.event != event || (window_label != nullptr && listener.window_label != *window_label)) continue;
    const auto document = listener.document.lock();
    const nlohmann::json message{{"event", event}, {"id", listener.id}, {"payload", payload}};
    // An expired or retired document can receive nothing more, so its listener is marked for
    // removal.
    if (!document || !document->push_callback(listener.callback_id, message)) gone.push_back(listener.id);
  }
  // Removed only after the loop, because erasing during it would invalidate the iteration.
  for (const auto id : gone) remove_listener(id);
}

}  // namespace nuvik::framework::detail
