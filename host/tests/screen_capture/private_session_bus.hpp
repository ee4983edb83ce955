#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace nuvik::testing {

// A dbus-daemon of the test's own, which activates nothing: a name is only there when a test
// owns it, so no real portal is ever started. Ended, by its pid, when this goes.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  ~PrivateSessionBus();

  // Empty when the daemon did not start.
  [[nodiscard]] const std::string& address() const { return address_; }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace nuvik::testing
