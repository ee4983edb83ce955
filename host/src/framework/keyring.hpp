#pragma once

#include "framework/result.hpp"

#include <chrono>
#include <functional>
#include <string>

namespace nuvik::framework {

// What a read of the application's keyring entry found.
struct KeyringRead {
  enum class Outcome { Found, Missing, Failed };
  Outcome outcome = Outcome::Missing;
  std::string text;  // Found: the entry; Failed: why it could not be read
};

// The operating system's keyring as the credential store uses it: one entry per service,
// read and replaced asynchronously, every answer on the main thread. It also paces the
// store, since its answers arrive only while the main thread's event loop runs.
// Main thread only.
class Keyring {
 public:
  virtual ~Keyring() = default;

  // `done` runs once when the keyring answers, however late that is.
  virtual void read(const std::string& service, std::function<void(KeyringRead)> done) = 0;
  // Replaces the entry; `done` gets why the keyring refused, if it did.
  virtual void write(const std::string& service, std::string text, std::function<void(Result<Unit>)> done) = 0;
  // Runs the event loop until `ready` holds (checked after every answer and timer of this
  // keyring) or `timeout` has passed.
  virtual void wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout) = 0;
  // Runs `task` once `delay` has passed.
  virtual void after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

}  // namespace nuvik::framework
