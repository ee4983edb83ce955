#pragma once

namespace nuvik {

// The processors this process may run on: its CPU affinity, which a container, a cgroup or
// taskset narrows below the machine's count (std::thread::hardware_concurrency counts every
// online processor). 0 when neither can be read.
unsigned usable_processors();

}  // namespace nuvik
