#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace nuvik::testing {

// A PipeWire daemon of the test's own, on a socket in a temporary runtime folder, with only
// what clients that link their nodes themselves need: no session manager, no devices, and no
// socket of the desktop's. Up (or known to have failed) once constructed: the daemon says when
// it listens.
class PipeWireTestDaemon {
 public:
  PipeWireTestDaemon();
  ~PipeWireTestDaemon();
  PipeWireTestDaemon(const PipeWireTestDaemon&) = delete;
  PipeWireTestDaemon& operator=(const PipeWireTestDaemon&) = delete;

  [[nodiscard]] bool running() const { return pid_ > 0; }
  [[nodiscard]] const std::string& failure() const { return failure_; }
  // A new client connection's socket, owned by the caller; -1 when none could be made.
  [[nodiscard]] int connect() const;
  // Ends the daemon now, dropping every connection.
  void stop();

 private:
  void start();

  std::filesystem::path folder_;
  std::filesystem::path socket_;
  pid_t pid_ = -1;
  std::string failure_;
};

}  // namespace nuvik::testing
