#pragma once

#include "framework/channel.hpp"
#include "framework/qt/bridge.hpp"
#include "framework/qt/byte_bodies.hpp"

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace nuvik::framework::detail {

class Runtime;

// One document of a web view, from its first IPC message until it is replaced (reload,
// navigation) or its window closes. Calls' answers and channel messages go to it only
// while it is alive; the bytes of its answers wait in `bodies` until it fetches them.
class Document : public PagePort, public std::enable_shared_from_this<Document> {
 public:
  Document(Runtime& runtime, Bridge* bridge, std::string token, std::shared_ptr<ByteBodies> bodies)
      : runtime_(runtime), bridge_(bridge), token_(std::move(token)), bodies_(std::move(bodies)) {}

  [[nodiscard]] const std::string& token() const { return token_; }
  [[nodiscard]] bool alive() const { return alive_.load(); }
  void retire();

  bool push_callback(std::uint64_t callback_id, nlohmann::json message) override;
  bool push_callback_text(std::uint64_t callback_id, std::string json_text) override;
  void answer(std::uint64_t call_id, bool ok, nlohmann::ordered_json value);

 private:
  void deliver(const nlohmann::ordered_json& message);
  void deliver_text(QString text);

  Runtime& runtime_;
  QPointer<Bridge> bridge_;  // read on the main thread only
  std::string token_;
  std::shared_ptr<ByteBodies> bodies_;
  std::atomic<bool> alive_{true};
};

}  // namespace nuvik::framework::detail
