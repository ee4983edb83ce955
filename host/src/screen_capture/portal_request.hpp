#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/result.hpp"
#include "screen_capture/portal_bus.hpp"

namespace nuvik::portal {

// The object path the portal gives the request or session that `token` names for the
// connection `unique_name` (":1.42" → "1_42"), as the portal's documentation derives it.
std::string request_path(std::string_view unique_name, std::string_view token);
std::string session_path(std::string_view unique_name, std::string_view token);

// What a Response code means: 0 success, 1 the user cancelled the desktop's dialog (answered
// as kShareCancelled), 2 and any other a failure of the portal.
Result<Unit> response_outcome(std::uint32_t code);

// How long a wait for a Response processes the bus before it looks at its flags again.
inline constexpr std::chrono::milliseconds kResponseWaitRound{100};

// A request the portal is about to make for a call: its Response signal is subscribed to
// before the call is made, so an answer that comes at once is not missed.
class PendingRequest {
 public:
  static Result<PendingRequest> subscribe(sd_bus* bus, std::string path);

  [[nodiscard]] const std::string& path() const { return path_; }

  // Processes the bus until the Response came and answers its results, read up to the a{sv};
  // once `cancel` is set, closes the request (the desktop's dialog goes) and answers
  // kShareCancelled; once `session_closed` is set, answers a failure.
  Result<Message> wait(const std::atomic<bool>& cancel, const std::atomic<bool>& session_closed);

 private:
  struct Answer {
    Message response;
  };
  static int on_response(sd_bus_message* message, void* answer, sd_bus_error* failure);

  PendingRequest(sd_bus* bus, std::string path, std::unique_ptr<Answer> answer, Slot slot)
      : bus_(bus), path_(std::move(path)), answer_(std::move(answer)), slot_(std::move(slot)) {}

  sd_bus* bus_;
  std::string path_;
  // Before the slot, which points at it and so goes first.
  std::unique_ptr<Answer> answer_;
  Slot slot_;
};

}  // namespace nuvik::portal
