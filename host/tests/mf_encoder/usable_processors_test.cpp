#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "mf_encoder/usable_processors.hpp"

namespace nuvik {
namespace {

// A thread narrowed to one processor, as taskset or a container's cpuset narrows a process,
// sizes its pools by that one, not by the machine's count.
TEST(UsableProcessors, FollowTheAffinityNotTheMachine) {
  unsigned seen = 0;
  std::thread narrowed([&] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    seen = usable_processors();
  });
  narrowed.join();
  EXPECT_EQ(seen, 1u);
  EXPECT_GE(usable_processors(), 1u);
  EXPECT_LE(usable_processors(), std::thread::hardware_concurrency());
}

}  // namespace
}  // namespace nuvik
