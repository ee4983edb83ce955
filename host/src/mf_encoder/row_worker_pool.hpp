#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nuvik {

// Threads kept for the life of their owner, so a per-frame fan-out does not pay for
// thread start-up. `run` hands out the task indices and returns only when every task
// of that call has finished, so no task outlives the call.
class RowWorkerPool {
 public:
  // `workers` counts the calling thread too: a pool of 1 starts no thread.
  explicit RowWorkerPool(unsigned workers);
  ~RowWorkerPool();
  RowWorkerPool(const RowWorkerPool&) = delete;
  RowWorkerPool& operator=(const RowWorkerPool&) = delete;

  [[nodiscard]] unsigned workers() const { return static_cast<unsigned>(threads_.size()) + 1; }
  void run(std::size_t tasks, const std::function<void(std::size_t)>& task);

 private:
  void work_loop();
  void take_tasks(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t next_task_ = 0;
  std::size_t task_count_ = 0;
  // Written under the mutex; read without it by the caller's wait for the last tasks.
  std::atomic<std::size_t> unfinished_ = 0;
  std::size_t generation_ = 0;
  bool quitting_ = false;
  std::vector<std::thread> threads_;
};

// The number of processors capped at 8; 4 when the system cannot tell.
unsigned conversion_worker_count();

// One horizontal band of a picture that one worker converts.
struct RowBand {
  std::uint32_t first_row = 0;
  std::uint32_t rows = 0;
};

// Band height is height / workers rounded up, then up to even; the last band takes
// what is left, so fewer bands than workers may come out.
std::vector<RowBand> row_bands(std::uint32_t height, unsigned workers);

// Cuts a picture of `height` rows into the bands of the pool's workers and converts them
// on the pool, returning when every band is done.
void convert_in_bands(RowWorkerPool& pool, std::uint32_t height, const std::function<void(RowBand)>& convert);

}  // namespace nuvik
