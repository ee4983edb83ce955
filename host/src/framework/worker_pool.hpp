#pragma once

#include "framework/task_failure.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nuvik::framework {

// A fixed set of threads running queued tasks in submission order per free worker.
// Tasks still queued when the pool is destroyed are dropped; running ones finish. A task
// that throws tells its failure handler (on the worker) and the worker goes on.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  void submit(std::function<void()> task, FailureHandler on_failure);

 private:
  void work();

  struct Task {
    std::function<void()> run;
    FailureHandler on_failure;
  };

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace nuvik::framework
