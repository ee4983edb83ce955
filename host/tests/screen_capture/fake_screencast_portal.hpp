#pragma once

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "capture_fakes.hpp"

namespace nuvik::testing {

// How the fake portal answers.
struct PortalScript {
  std::uint32_t version = 4;
  std::uint32_t source_types = 3;
  std::uint32_t cursor_modes = 3;
  // Start's Response code; 0 gives the stream and a restore token "token-N" (N counts Starts).
  std::uint32_t start_code = 0;
  // Start answers nothing until its request is closed, like a dialog the user leaves open.
  bool start_waits = false;
  std::uint32_t node_id = 57;
};

// The desktop's ScreenCast portal as a test plays it, on a bus of the test's: it owns
// org.freedesktop.portal.Desktop, answers every request through its Response signal and logs
// each call it gets, in order:
//   "CreateSession <session path>", "SelectSources <options but handle_token, by key>",
//   "Start parent=<parent window>", "OpenPipeWireRemote", "Request.Close <path>",
//   "Session.Close <path>".
class FakeScreenCastPortal {
 public:
  FakeScreenCastPortal(const std::string& bus_address, PortalScript script);
  FakeScreenCastPortal(const FakeScreenCastPortal&) = delete;
  FakeScreenCastPortal& operator=(const FakeScreenCastPortal&) = delete;
  ~FakeScreenCastPortal();

  // False when the portal could not take its name on the bus.
  [[nodiscard]] bool ready() const { return ready_; }
  EventLog& log() { return *log_; }
  [[nodiscard]] std::string session_path();
  // The inode of the descriptor OpenPipeWireRemote hands out.
  [[nodiscard]] ino_t remote_inode() const;
  // Emits Closed on the last session, as the desktop's own stop control does.
  void close_session();

  struct State;

 private:
  void run();

  std::shared_ptr<EventLog> log_ = std::make_shared<EventLog>();
  std::unique_ptr<State> state_;
  bool ready_ = false;
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace nuvik::testing
