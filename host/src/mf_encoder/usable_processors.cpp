/*
 * Counts the CPUs in the calling thread's affinity mask, and asks the standard library when that
 * mask cannot be read or is empty.
 */
#include "mf_encoder/usable_processors.hpp"

#include <sched.h>

#include <thread>

namespace nuvik {

unsigned usable_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::thread::hardware_concurrency();
}

}  // namespace nuvik
