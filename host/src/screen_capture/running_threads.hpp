#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace nuvik {

// Counts detached worker threads that are still running. A thread holds a token for its whole
// life; the owner can wait until every token is gone, so the process does not unload the
// libraries a thread is still closing (an X display, say) while it exits.
class RunningThreads {
  struct Shared {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
  };

 public:
  class Token {
   public:
    explicit Token(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    Token(Token&&) noexcept = default;
    Token& operator=(Token&&) = delete;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ~Token() {
      if (!shared_) return;
      std::lock_guard lock(shared_->mutex);
      if (--shared_->running == 0) shared_->idle.notify_all();
    }

   private:
    std::shared_ptr<Shared> shared_;
  };

  Token enter() {
    std::lock_guard lock(shared_->mutex);
    ++shared_->running;
    return Token(shared_);
  }

  // True when no thread runs any more; false when the bound passed first.
  bool wait_idle(std::chrono::milliseconds bound) {
    std::unique_lock lock(shared_->mutex);
    return shared_->idle.wait_for(lock, bound, [&] { return shared_->running == 0; });
  }

 private:
  // Shared with the tokens, so a thread that outlives a timed-out wait still finds it.
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace nuvik
