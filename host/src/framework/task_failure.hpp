#pragma once

#include <functional>
#include <string>

namespace nuvik::framework {

// Told the description of the failure when a task ends abnormally (by an exception).
using FailureHandler = std::function<void(const std::string& description)>;

// Runs `task`. An exception it throws ends here instead of ending the process:
// `on_failure` gets its description ("the task ended abnormally: " and what it says).
void run_guarded(const std::function<void()>& task, const FailureHandler& on_failure) noexcept;

}  // namespace nuvik::framework
