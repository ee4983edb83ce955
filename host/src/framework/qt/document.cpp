#include "framework/qt/document.hpp"

#include "framework/qt/bridge.hpp"
#include "framework/qt/runtime.hpp"

namespace nuvik::framework::detail {

bool Document::push_callback(std::uint64_t callback_id, nlohmann::json message) {
  if (!alive()) return false;
  deliver(nlohmann::json{{"callback", callback_id}, {"message", std::move(message)}});
  return true;
}

void Document::answer(std::uint64_t call_id, bool ok, nlohmann::json value) {
  nlohmann::json message{{"id", call_id}, {"ok", ok}};
  message[ok ? "value" : "error"] = std::move(value);
  deliver(std::move(message));
}

void Document::deliver(nlohmann::json message) {
  on_main_thread([self = shared_from_this(), message = std::move(message)] {
    if (!self->alive() || !self->bridge_) return;
    self->bridge_->send(QString::fromStdString(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  });
}

}  // namespace nuvik::framework::detail
