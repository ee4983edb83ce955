/*
 * Puts the application together and starts it. run_with registers plugins, state and handlers
 * first, then builds the context on its own thread, and only then builds the app and enters the
 * event loop. A failure in the later steps ends the process through fail_start.
 */
#include "lib/app/run.hpp"

#include "framework/builder.hpp"
#include "framework/plugins.hpp"
#include "lib/app/context_thread.hpp"
#include "lib/app/dispatcher.hpp"
#include "lib/app/http_transport.hpp"
#include "lib/app/tray.hpp"

#include <cstdlib>
#include <iostream>

namespace nuvik::app {
namespace {

[[noreturn]] void fail_start(const std::string& message) {
  std::cerr << message << std::endl;
  // _Exit skips destructors and atexit handlers, so nothing half-built is torn down.
  std::_Exit(101);
}

}  // namespace

void run_with(const ContextBuilder& build_context) {
  CommandServices services = host_services();
  framework::AppBuilder builder;
  builder.plugin(framework::plugins::opener())
      .plugin(framework::plugins::http(http_transport(services.allow_rule, services.http_client)))
      .plugin(framework::plugins::notification())
      .plugin(framework::plugins::dialog(services.save_dialog_paths))
      .plugin(framework::plugins::os())
      .plugin(framework::plugins::credentials());
  builder.manage<CaptureState>();
  // services is moved into the handler, so the plugins above must take their copies first. The
  // dialog plugin and save_file still share one set of paths through the shared pointer.
  builder
      .invoke_handler([services = std::move(services)](framework::CommandCall& call) {
        return dispatch_command(services, call);
      })
      .setup(setup_tray);

  auto built_context = build_context_on_thread(build_context, assets::page_assets());
  // Tested before the context, which is also absent when no thread was created.
  if (!built_context.spawn_error.empty()) {
    fail_start("unable to create thread with 8MiB stack: " + built_context.spawn_error);
  }
  if (!built_context.context) fail_start("the generated application context failed during its creation");

  auto app = std::move(builder).build(framework_context(std::move(*built_context.context)));
  if (!app) fail_start("error while running the application: " + app.error());
  app.value().run([](framework::App&, const framework::RunEvent&) {});
}

void run() { run_with(build_app_context); }

void main_body() { run(); }

}  // namespace nuvik::app
