#include "lib/app/dispatcher.hpp"

#include "lib/app/command_bodies.hpp"

#include <memory>

namespace nuvik::app {
namespace {

using framework::CommandCall;

using BlockingBody = commands::Answer (*)(const CommandServices&, const CommandCall&);
using NetworkBody = void (*)(const CommandServices&, const std::shared_ptr<CommandCall>&);

// What a call's task answers when it ends abnormally: the description of its failure.
framework::FailureHandler answer_failure(const std::shared_ptr<CommandCall>& call) {
  return [call](const std::string& description) { call->resolver.reject(description); };
}

// Moves the whole call into a task on the pool for work that waits (for seconds): it reads
// the arguments, runs the body and answers (the framework marshals the answer to the main
// thread). Nothing waits for it.
void run_blocking(const CommandServices& services, CommandCall& call, BlockingBody body) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  owned->app.spawn_blocking([owned, services, body] { owned->resolver.answer(body(services, *owned)); },
                            answer_failure(owned));
}

// Moves the whole call into a task on the workers that reads the arguments and starts the
// request; the answer comes when the request ends, and no thread waits for it meanwhile.
void start_network(const CommandServices& services, CommandCall& call, NetworkBody body) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  owned->app.spawn([owned, services, body] { body(services, owned); }, answer_failure(owned));
}

}  // namespace

bool dispatch_command(const CommandServices& services, CommandCall& call) {
  const std::string& name = call.name;
  if (name == "greet") {
    call.resolver.answer(commands::greet(call));
  } else if (name == "sso_http") {
    start_network(services, call, commands::sso_http);
  } else if (name == "save_file") {
    // A slow or stuck file system holds a blocking worker, never the main thread.
    run_blocking(services, call, commands::save_file);
  } else if (name == "fetch_avatar") {
    start_network(services, call, commands::fetch_avatar);
  } else if (name == "set_unread_badge") {
    call.resolver.answer(commands::set_unread_badge(call));
  } else if (name == "list_capture_sources") {
    // The desktop portal is asked over the session bus, which may first have to start it.
    run_blocking(services, call, commands::list_capture_sources);
  } else if (name == "capture_thumbnail") {
    // The one-shot capture waits up to 1.5 s for its frame.
    run_blocking(services, call, commands::capture_thumbnail);
  } else if (name == "start_screen_capture") {
    // Through the desktop portal, the start waits for the user's choice in the desktop's dialog.
    run_blocking(services, call, commands::start_screen_capture);
  } else if (name == "stop_screen_capture") {
    call.resolver.answer(commands::stop_screen_capture(services, call));
  } else {
    return false;
  }
  return true;
}

}  // namespace nuvik::app
