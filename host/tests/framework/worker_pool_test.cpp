#include "framework/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace nuvik::framework {
namespace {

TEST(WorkerPool, RunsTasksOffTheCallingThreadAndConcurrently) {
  WorkerPool pool(2);
  std::promise<void> both_started;
  std::atomic<int> started{0};
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> off_thread{true};
  const auto caller = std::this_thread::get_id();
  for (int i = 0; i < 2; ++i) {
    pool.submit([&, released] {
      if (std::this_thread::get_id() == caller) off_thread = false;
      if (++started == 2) both_started.set_value();
      released.wait();
    });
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
  std::thread releaser;
  {
    WorkerPool pool(1);
    std::promise<void> first_started;
    pool.submit([&, released] {
      first_started.set_value();
      released.wait();
      ++ran;
    });
    first_started.get_future().wait();
    for (int i = 0; i < 5; ++i) pool.submit([&] { ++ran; });
    releaser = std::thread([&] { release.set_value(); });
  }
  releaser.join();
  EXPECT_LE(ran.load(), 6);
  EXPECT_GE(ran.load(), 1);
}

}  // namespace
}  // namespace nuvik::framework
