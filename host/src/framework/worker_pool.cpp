/*
 * Workers share one queue under mutex_: submit appends a task and wakes one thread, and work takes
 * from the front.
 */
#include "framework/worker_pool.hpp"

namespace nuvik::framework {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::scoped_lock lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task, FailureHandler on_failure) {
  {
    const std::scoped_lock lock(mutex_);
    // Once stopping, a new task is discarded without calling its failure handler.
    if (stopping_) return;
    tasks_.push_back(Task{std::move(task), std::move(on_failure)});
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // mutex_ is released by now, so a running task may call submit without deadlock.
    run_guarded(task.run, task.on_failure);
  }
}

}  // namespace nuvik::framework
