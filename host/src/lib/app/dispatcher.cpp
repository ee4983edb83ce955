#include "lib/app/dispatcher.hpp"

#include "lib/app/command_bodies.hpp"

#include <memory>

namespace nuvik::app {
namespace {

using framework::CommandCall;

using AsyncBody = commands::Answer (*)(const CommandServices&, const CommandCall&);

enum class Pool { worker, blocking };

// Moves the whole call into a task that reads its arguments, runs the body and answers
// (the framework marshals the answer to the main thread). Nothing waits for it. A body
// that ends abnormally answers the description of its failure.
void run_async(const CommandServices& services, CommandCall& call, AsyncBody body, Pool pool) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  auto task = [owned, services, body] { owned->resolver.answer(body(services, *owned)); };
  auto failed = [owned](const std::string& description) { owned->resolver.reject(description); };
  if (pool == Pool::blocking) {
    owned->app.spawn_blocking(std::move(task), std::move(failed));
  } else {
    owned->app.spawn(std::move(task), std::move(failed));
  }
}

}  // namespace

bool dispatch_command(const CommandServices& services, CommandCall& call) {
  const std::string& name = call.name;
  if (name == "greet") {
    call.resolver.answer(commands::greet(call));
  } else if (name == "sso_http") {
    run_async(services, call, commands::sso_http, Pool::worker);
  } else if (name == "save_file") {
    // A slow or stuck file system holds a blocking worker, never the main thread.
    run_async(services, call, commands::save_file, Pool::blocking);
  } else if (name == "fetch_avatar") {
    run_async(services, call, commands::fetch_avatar, Pool::worker);
  } else if (name == "set_unread_badge") {
    call.resolver.answer(commands::set_unread_badge(call));
  } else if (name == "list_capture_sources") {
    call.resolver.answer(commands::list_capture_sources(services));
  } else if (name == "capture_thumbnail") {
    // The one-shot capture waits up to 1.5 s for its frame: off the network workers.
    run_async(services, call, commands::capture_thumbnail, Pool::blocking);
  } else if (name == "start_screen_capture") {
    call.resolver.answer(commands::start_screen_capture(services, call));
  } else if (name == "stop_screen_capture") {
    call.resolver.answer(commands::stop_screen_capture(services, call));
  } else {
    return false;
  }
  return true;
}

}  // namespace nuvik::app
