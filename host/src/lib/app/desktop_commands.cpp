#include "framework/args.hpp"
#include "lib/app/command_bodies.hpp"
#include "lib/desktop/greet.hpp"
#include "lib/desktop/save_file.hpp"
#include "lib/desktop/unread_dot.hpp"

namespace nuvik::app::commands {

using framework::CommandCall;
using nlohmann::ordered_json;

Answer greet(const CommandCall& call) {
  auto name = framework::read_text(call, "name");
  if (!name) return Error{name.error()};
  return ordered_json(desktop::greet(name.value()));
}

Answer save_file(const CommandServices& services, const CommandCall& call) {
  auto path = framework::read_text(call, "path");
  if (!path) return Error{path.error()};
  auto bytes = framework::read_bytes(call, "bytes");
  if (!bytes) return Error{bytes.error()};
  // The page may name only a file that the user picked in this run; the path is not
  // quoted back, as it may be anything the page sent.
  if (!services.save_dialog_paths || !services.save_dialog_paths->contains(path.value())) {
    return Error{"不允许的路径: 不是保存对话框选择的文件"};
  }
  auto saved = desktop::save_file(path.value(), bytes.value());
  if (!saved) return Error{saved.error()};
  return ordered_json(nullptr);
}

Answer set_unread_badge(const CommandCall& call) {
  auto count = framework::read_u32(call, "count");
  if (!count) return Error{count.error()};
  auto set = call.window.set_overlay_icon(desktop::unread_overlay(count.value()));
  if (!set) return Error{set.error()};
  return ordered_json(nullptr);
}

}  // namespace nuvik::app::commands
