#include "framework/qt/document.hpp"

#include "framework/qt/bridge.hpp"
#include "framework/qt/runtime.hpp"

namespace nuvik::framework::detail {

bool Document::push_callback(std::uint64_t callback_id, nlohmann::json message) {
  if (!alive()) return false;
  deliver(nlohmann::ordered_json{{"callback", callback_id}, {"message", std::move(message)}});
  return true;
}

void Document::retire() {
  alive_.store(false);
  bodies_->drop(token_);
}

// Binary values go apart from the text, and "bodies" lists the tokens the page fetches them by.
void Document::answer(std::uint64_t call_id, bool ok, nlohmann::ordered_json value) {
  if (!alive()) return;
  nlohmann::ordered_json message{{"id", call_id}, {"ok", ok}};
  const std::vector<std::string> tokens = bodies_->set_apart(token_, value);
  message[ok ? "value" : "error"] = std::move(value);
  if (!tokens.empty()) message["bodies"] = tokens;
  deliver(message);
  // Retired meanwhile: nothing will fetch what was just set apart.
  if (!alive()) bodies_->drop(token_);
}

// The message goes into the same envelope that push_callback builds, by text.
bool Document::push_callback_text(std::uint64_t callback_id, std::string json_text) {
  if (!alive()) return false;
  deliver_text(QStringLiteral("{\"callback\":%1,\"message\":").arg(callback_id) + QString::fromStdString(json_text) +
               QLatin1Char('}'));
  return true;
}

// Serialised on the calling thread, so a large answer (a body, a frame) costs the main
// thread only its hand-over.
void Document::deliver(const nlohmann::ordered_json& message) {
  deliver_text(QString::fromStdString(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

void Document::deliver_text(QString text) {
  runtime_.on_main_thread([self = shared_from_this(), text = std::move(text)] {
    if (!self->alive() || !self->bridge_) return;
    self->bridge_->send(text);
  });
}

}  // namespace nuvik::framework::detail
