#include "mf_encoder/row_worker_pool.hpp"

#include <algorithm>

namespace nuvik {

RowWorkerPool::RowWorkerPool(unsigned workers) {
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

void RowWorkerPool::take_tasks(std::unique_lock<std::mutex>& lock) {
  while (next_task_ < task_count_) {
    const std::size_t index = next_task_++;
    const auto* task = task_;
    lock.unlock();
    (*task)(index);
    lock.lock();
    if (--unfinished_ == 0) done_.notify_all();
  }
}

void RowWorkerPool::work_loop() {
  std::unique_lock lock(mutex_);
  std::size_t seen = generation_;
  while (true) {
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
  unfinished_ = tasks;
  ++generation_;
  if (tasks > 1) wake_.notify_all();
  take_tasks(lock);
  done_.wait(lock, [&] { return unfinished_ == 0; });
  task_ = nullptr;
}

unsigned conversion_worker_count() {
  const unsigned reported = std::thread::hardware_concurrency();
  return reported == 0 ? 4 : std::min(reported, 8u);
}

}  // namespace nuvik
