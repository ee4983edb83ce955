#include "lib/app/dispatcher.hpp"

#include "framework/args.hpp"
#include "lib/desktop/greet.hpp"
#include "lib/desktop/save_file.hpp"
#include "lib/desktop/unread_dot.hpp"

#include <functional>
#include <memory>

namespace nuvik::app {
namespace {

using framework::CommandCall;
using nlohmann::json;

constexpr char NO_NATIVE_CAPTURE[] = "此系统不支持原生屏幕捕获";

Result<json> greet(const CommandCall& call) {
  auto name = framework::read_text(call, "name");
  if (!name) return Error{name.error()};
  return json(desktop::greet(name.value()));
}

Result<json> save_file(const CommandCall& call) {
  auto path = framework::read_text(call, "path");
  if (!path) return Error{path.error()};
  auto bytes = framework::read_bytes(call, "bytes");
  if (!bytes) return Error{bytes.error()};
  auto saved = desktop::save_file(path.value(), bytes.value());
  if (!saved) return Error{saved.error()};
  return json(nullptr);
}

Result<json> set_unread_badge(const CommandCall& call) {
  auto count = framework::read_u32(call, "count");
  if (!count) return Error{count.error()};
  std::optional<framework::RgbaImage> overlay;
  if (auto dot = desktop::unread_overlay(count.value())) {
    overlay = framework::RgbaImage{dot->width, dot->height, std::move(dot->rgba)};
  }
  auto set = call.window.set_overlay_icon(overlay);
  if (!set) return Error{set.error()};
  return json(nullptr);
}

// The commands whose bodies arrive with the host network: their argument is read, so
// argument errors already answer as they will, and the call is refused.
Result<json> not_yet_available(const CommandCall& call, const char* key) {
  auto argument = framework::read_json(call, key);
  if (!argument) return Error{argument.error()};
  return error(call.name + " is not available in this build yet");
}

Result<json> start_screen_capture(const CommandCall& call) {
  auto source = framework::read_text(call, "sourceId");
  if (!source) return Error{source.error()};
  auto channel = framework::read_channel(call, "onFrame");
  if (!channel) return Error{channel.error()};
  return error(NO_NATIVE_CAPTURE);
}

Result<json> capture_thumbnail(const CommandCall& call) {
  auto source = framework::read_text(call, "sourceId");
  if (!source) return Error{source.error()};
  return error(NO_NATIVE_CAPTURE);
}

// Runs the body on the worker pool; the task owns the whole call and answers it there
// (the framework marshals the answer to the main thread). Nothing waits for it.
void run_async(CommandCall& call, Result<json> (*body)(const CommandCall&)) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  owned->app.spawn([owned, body] { owned->resolver.answer(body(*owned)); });
}

}  // namespace

bool dispatch_command(CommandCall& call) {
  const std::string& name = call.name;
  if (name == "greet") {
    call.resolver.answer(greet(call));
  } else if (name == "save_file") {
    call.resolver.answer(save_file(call));
  } else if (name == "set_unread_badge") {
    call.resolver.answer(set_unread_badge(call));
  } else if (name == "sso_http") {
    run_async(call, [](const CommandCall& owned) { return not_yet_available(owned, "request"); });
  } else if (name == "fetch_avatar") {
    run_async(call, [](const CommandCall& owned) { return not_yet_available(owned, "url"); });
  } else if (name == "list_capture_sources") {
    call.resolver.reject(NO_NATIVE_CAPTURE);
  } else if (name == "capture_thumbnail") {
    run_async(call, capture_thumbnail);
  } else if (name == "start_screen_capture") {
    call.resolver.answer(start_screen_capture(call));
  } else if (name == "stop_screen_capture") {
    call.resolver.resolve(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace nuvik::app
