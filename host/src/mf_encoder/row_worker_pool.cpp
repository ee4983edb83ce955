/*
 * Splits a picture's rows into bands and converts them in parallel on threads kept between
 * pictures. The calling thread publishes a batch under the mutex, takes tasks alongside the
 * workers and returns once all have finished. One set of fields holds the current batch, so calls
 * to run must not overlap.
 */
#include "mf_encoder/row_worker_pool.hpp"

#include <algorithm>
#include <chrono>

#include <immintrin.h>

#include "mf_encoder/usable_processors.hpp"

namespace nuvik {

RowWorkerPool::RowWorkerPool(unsigned workers) {
  // The thread calling run counts as a worker, so 0 or 1 starts no threads.
  const unsigned extra = workers > 1 ? workers - 1 : 0;
  threads_.reserve(extra);
  for (unsigned i = 0; i < extra; ++i) threads_.emplace_back([this] { work_loop(); });
}

RowWorkerPool::~RowWorkerPool() {
  {
    std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

// Entered and left with the lock held; it is released only while a task runs.
void RowWorkerPool::take_tasks(std::unique_lock<std::mutex>& lock) {
  while (next_task_ < task_count_) {
    const std::size_t index = next_task_++;
    const auto* task = task_;
    lock.unlock();
    (*task)(index);
    lock.lock();
    // The release pairs with the acquire loads in run, which may see zero without holding the
    // mutex.
    if (unfinished_.fetch_sub(1, std::memory_order_release) == 1) done_.notify_all();
  }
}

void RowWorkerPool::work_loop() {
  std::unique_lock lock(mutex_);
  std::size_t seen = generation_;
  while (true) {
    // A worker waking after its batch is exhausted takes nothing and waits for the next
    // generation.
    wake_.wait(lock, [&] { return quitting_ || generation_ != seen; });
    if (quitting_) return;
    seen = generation_;
    take_tasks(lock);
  }
}

void RowWorkerPool::run(std::size_t tasks, const std::function<void(std::size_t)>& task) {
  if (tasks == 0) return;
  std::unique_lock lock(mutex_);
  task_ = &task;
  next_task_ = 0;
  task_count_ = tasks;
  unfinished_.store(tasks, std::memory_order_relaxed);
  ++generation_;
  // Woken outside the lock, so the workers do not wake only to wait for it.
  lock.unlock();
  if (tasks > 1) wake_.notify_all();
  lock.lock();
  take_tasks(lock);
  lock.unlock();
  // The other bands end within about a band's time of this thread's own: waiting for them
  // awake costs less than being woken, which on a busy machine can take a time slice.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
  while (unfinished_.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < give_up) _mm_pause();
  lock.lock();
  done_.wait(lock, [&] { return unfinished_.load(std::memory_order_acquire) == 0; });
  task_ = nullptr;
}

// Bands start on even rows, keeping 2x2 chroma blocks whole: 1080 rows for 8 workers give 135,
// rounded to 136, and a last band of 128.
std::vector<RowBand> row_bands(std::uint32_t height, unsigned workers) {
  const std::uint32_t count = workers == 0 ? 1 : workers;
  std::uint32_t band_rows = (height + count - 1) / count;
  band_rows += band_rows % 2;
  std::vector<RowBand> bands;
  if (band_rows == 0) return bands;
  for (std::uint32_t row = 0; row < height; row += band_rows) {
    bands.push_back({row, std::min(band_rows, height - row)});
  }
  return bands;
}

void convert_in_bands(RowWorkerPool& pool, std::uint32_t height, const std::function<void(RowBand)>& convert) {
  const auto bands = row_bands(height, pool.workers());
  // Capturing by reference works because run blocks until every band is done.
  pool.run(bands.size(), [&](std::size_t index) { convert(bands[index]); });
}

unsigned conversion_worker_count() {
  const unsigned reported = usable_processors();
  return reported == 0 ? 4 : std::min(reported, 8u);
}

}  // namespace nuvik
