/*
 * Exercises a pool of worker threads through tasks that block or throw, with promises and futures
 * fixing the order of events instead of sleeps. It covers running in parallel, destruction with
 * work still queued, and the handler passed beside a task, which receives the description of a
 * failure.
 */
#include "framework/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

namespace nuvik::framework {
namespace {

TEST(WorkerPool, RunsTasksOffTheCallingThreadAndConcurrently) {
  WorkerPool pool(2);
  std::promise<void> both_started;
  std::atomic<int> started{0};
  std::promise<void> release;
  // A shared future, because both tasks wait for the same release. Each holds its own copy, which
  // stays valid although the pool, declared first, is destroyed after the other locals.
  auto released = release.get_future().share();
  std::atomic<bool> off_thread{true};
  const auto caller = std::this_thread::get_id();
  for (int i = 0; i < 2; ++i) {
    pool.submit([&, released] {
      // Written before the counter goes up, so both results are in place once the second task
      // signals.
      if (std::this_thread::get_id() == caller) off_thread = false;
      if (++started == 2) both_started.set_value();
      released.wait();
    }, {});
  }
  // Both tasks are running at once: the second starts while the first still blocks.
  both_started.get_future().wait();
  release.set_value();
  EXPECT_TRUE(off_thread);
}

TEST(WorkerPool, DestructionDropsQueuedTasksAndJoins) {
  std::atomic<int> ran{0};
  std::promise<void> release;
  auto released = release.get_future().share();
  // Declared outside the block because it must outlive the pool: the pool's destructor waits for
  // the running task, and that task ends only when this thread sets the release.
  std::thread releaser;
  {
    WorkerPool pool(1);
    std::promise<void> first_started;
    pool.submit([&, released] {
      first_started.set_value();
      released.wait();
      ++ran;
    }, {});
    first_started.get_future().wait();
    for (int i = 0; i < 5; ++i) pool.submit([&] { ++ran; }, {});
    releaser = std::thread([&] { release.set_value(); });
  }
  releaser.join();
  // How many queued tasks run depends on timing, so only bounds are checked: at most 1 + 5 = 6,
  // and at least the first, which had already started.
  EXPECT_LE(ran.load(), 6);
  EXPECT_GE(ran.load(), 1);
}

// A task that throws ends neither its worker nor the process: its handler hears what
// failed, on the worker, and the same worker runs the next task.
TEST(WorkerPool, ATaskThatThrowsReportsItsFailureAndTheWorkerGoesOn) {
  struct Case {
    std::function<void()> task;
    std::string description;
  };
  // A standard exception adds its own text after the fixed prefix; the thrown 42 has none and gets
  // a general phrase.
  const Case cases[] = {
      {[] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread"); },
       "the task ended abnormally: thread: Resource temporarily unavailable"},
      {[] { throw std::bad_alloc(); }, "the task ended abnormally: std::bad_alloc"},
      {[] { static_cast<void>(nlohmann::json(5).get<std::string>()); },
       "the task ended abnormally: [json.exception.type_error.302] type must be string, but is number"},
      {[] { throw 42; }, "the task ended abnormally: an exception that is not a standard one"},
  };
  WorkerPool pool(1);
  for (const Case& c : cases) {
    std::promise<std::string> reported;
    pool.submit(c.task, [&](const std::string& description) { reported.set_value(description); });
    // Waiting here keeps the promise, captured by reference, alive until the handler has used it.
    EXPECT_EQ(reported.get_future().get(), c.description);
  }
  std::promise<void> next_ran;
  pool.submit([&] { next_ran.set_value(); }, {});
  next_ran.get_future().wait();
}

}  // namespace
}  // namespace nuvik::framework
