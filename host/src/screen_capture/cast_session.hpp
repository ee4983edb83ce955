#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "framework/result.hpp"
#include "screen_capture/portal_bus.hpp"

namespace nuvik::portal {

// A ScreenCast session of the portal, on the connection of its own that made it. It watches the
// session's Closed signal (the desktop's own stop control, the session ended) and sets its
// flag then; going away it closes the session and the connection. Until watch() the
// handshake uses the connection on its own thread; from then on only the session's thread
// does.
class CastSession {
 public:
  // Subscribes to the Closed signal of the session at `path` before the session exists.
  static Result<std::unique_ptr<CastSession>> subscribe(Bus bus, std::string path);
  CastSession(const CastSession&) = delete;
  CastSession& operator=(const CastSession&) = delete;
  ~CastSession();

  [[nodiscard]] sd_bus* bus() const { return bus_.get(); }
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::shared_ptr<const std::atomic<bool>> closed() const { return closed_; }

  // Hands the connection to the session's thread, which processes it until the session goes.
  Result<Unit> watch();

 private:
  CastSession(Bus bus, std::string path) : bus_(std::move(bus)), path_(std::move(path)) {}
  static int on_closed(sd_bus_message* message, void* closed, sd_bus_error* failure);
  void process_until_woken();

  Bus bus_;
  std::string path_;
  std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
  Slot closed_match_;
  // Written to once, to end the session's thread.
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace nuvik::portal
