#pragma once

#include <pipewire/pipewire.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace nuvik::pipewire {

// The library's process-wide state, counted: every user holds one while it uses the library.
class LibraryUse {
 public:
  LibraryUse() { pw_init(nullptr, nullptr); }
  ~LibraryUse() { pw_deinit(); }
  LibraryUse(const LibraryUse&) = delete;
  LibraryUse& operator=(const LibraryUse&) = delete;
};

// A loop entered on the thread that made it, so that what the library's own threads hand to
// it runs there, inside pw_loop_iterate, and never on theirs.
struct LoopDeleter {
  void operator()(pw_loop* loop) const {
    pw_loop_leave(loop);
    pw_loop_destroy(loop);
  }
};
using LoopPtr = std::unique_ptr<pw_loop, LoopDeleter>;
inline LoopPtr make_entered_loop() {
  LoopPtr loop(pw_loop_new(nullptr));
  if (loop) pw_loop_enter(loop.get());
  return loop;
}

struct ContextDeleter {
  void operator()(pw_context* context) const { pw_context_destroy(context); }
};
using ContextPtr = std::unique_ptr<pw_context, ContextDeleter>;

// Disconnecting closes the connection's socket.
struct CoreDeleter {
  void operator()(pw_core* core) const { pw_core_disconnect(core); }
};
using CorePtr = std::unique_ptr<pw_core, CoreDeleter>;

struct RegistryDeleter {
  void operator()(pw_registry* registry) const { pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry)); }
};
using RegistryPtr = std::unique_ptr<pw_registry, RegistryDeleter>;

struct StreamDeleter {
  void operator()(pw_stream* stream) const { pw_stream_destroy(stream); }
};
using StreamPtr = std::unique_ptr<pw_stream, StreamDeleter>;

// An object with the one listener this code keeps on it; the listener comes off before the
// object goes, so that its destruction calls back into nothing.
template <class Ptr>
struct Listened {
  Ptr object;
  spa_hook listener{};

  Listened() = default;
  explicit Listened(Ptr owned) : object(std::move(owned)) {}
  Listened(const Listened&) = delete;
  Listened& operator=(const Listened&) = delete;
  ~Listened() { reset(); }
  void reset() {
    if (!object) return;
    spa_hook_remove(&listener);
    listener = {};
    object.reset();
  }
  [[nodiscard]] auto* get() const { return object.get(); }
};

// A file descriptor until it is handed on or closed.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace nuvik::pipewire
