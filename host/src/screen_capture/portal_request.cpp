/*
 * Waits for the answer that the portal sends as a signal, separately from the method call's own
 * reply. The order is subscribe, make the call, then wait(). The match callback only stores the
 * message; wait() drives the bus on its caller's thread until that message is there or a flag ends
 * the wait.
 */
#include "screen_capture/portal_request.hpp"

#include <cerrno>
#include <cstring>

#include "screen_capture/capture_facility.hpp"

namespace nuvik::portal {

namespace {

// Elements of an object path may hold only letters, digits and underscores, so the colon and dots
// of a bus name cannot stay.
std::string sender_part(std::string_view unique_name) {
  std::string part(unique_name.starts_with(':') ? unique_name.substr(1) : unique_name);
  for (char& c : part) {
    if (c == '.') c = '_';
  }
  return part;
}

}  // namespace

std::string request_path(std::string_view unique_name, std::string_view token) {
  return std::string(kPortalPath) + "/request/" + sender_part(unique_name) + "/" + std::string(token);
}

std::string session_path(std::string_view unique_name, std::string_view token) {
  return std::string(kPortalPath) + "/session/" + sender_part(unique_name) + "/" + std::string(token);
}

Result<Unit> response_outcome(std::uint32_t code) {
  if (code == 0) return Unit{};
  if (code == 1) return error(kShareCancelled);
  return error("桌面未能开始屏幕共享");
}

Result<PendingRequest> PendingRequest::subscribe(sd_bus* bus, std::string path) {
  // On the heap, so the address given to the match stays valid when the PendingRequest is moved.
  auto answer = std::make_unique<Answer>();
  sd_bus_slot* raw = nullptr;
  const int added = sd_bus_match_signal(bus, &raw, nullptr, path.c_str(), kRequest, "Response",
                                        &PendingRequest::on_response, answer.get());
  if (added < 0) return error(std::string("无法等待桌面的回应：") + std::strerror(-added));
  return PendingRequest(bus, std::move(path), std::move(answer), Slot(raw));
}

int PendingRequest::on_response(sd_bus_message* message, void* answer, sd_bus_error*) {
  // The bus drops its own reference after the callback, so one is taken here.
  static_cast<Answer*>(answer)->response = Message(sd_bus_message_ref(message));
  return 1;
}

Result<Message> PendingRequest::wait(const std::atomic<bool>& cancel, const std::atomic<bool>& session_closed) {
  constexpr auto kRoundUs = std::chrono::duration_cast<std::chrono::microseconds>(kResponseWaitRound).count();
  while (!answer_->response) {
    if (cancel.load()) {
      send_without_reply(bus_, path_, kRequest, "Close");
      return error(kShareCancelled);
    }
    if (session_closed.load()) return error("桌面结束了屏幕共享");
    const int processed = sd_bus_process(bus_, nullptr);
    if (processed < 0) return error(std::string("与桌面的连接中断：") + std::strerror(-processed));
    // More messages may already be queued; sleep only once none is left, checking the answer and
    // both flags between messages.
    if (processed > 0) continue;
    // Sleeps at most 100 ms (100000 µs), which bounds how late a flag is noticed. An interrupting
    // signal just starts another round.
    const int waited = sd_bus_wait(bus_, static_cast<std::uint64_t>(kRoundUs));
    if (waited < 0 && waited != -EINTR) return error(std::string("与桌面的连接中断：") + std::strerror(-waited));
  }
  sd_bus_message* response = answer_->response.get();
  std::uint32_t code = 2;
  // Reading the code leaves the message positioned at the results that the caller reads next.
  if (sd_bus_message_rewind(response, 1) < 0 || sd_bus_message_read(response, "u", &code) < 0) {
    return error("桌面的回应无法识别");
  }
  if (auto outcome = response_outcome(code); !outcome) return error(outcome.error());
  return std::move(answer_->response);
}

}  // namespace nuvik::portal
