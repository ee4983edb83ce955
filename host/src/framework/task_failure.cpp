#include "framework/task_failure.hpp"

#include "framework/value_text.hpp"

#include <cstdio>
#include <exception>
#include <string_view>

namespace nuvik::framework {

void run_guarded(const std::function<void()>& task, const FailureHandler& on_failure) noexcept {
  constexpr std::string_view prefix = "the task ended abnormally: ";
  try {
    try {
      task();
    } catch (const std::exception& failure) {
      if (on_failure) on_failure(std::string(prefix) + quoted_prefix(failure.what(), DESCRIPTION_CHARACTERS));
    } catch (...) {
      if (on_failure) on_failure(std::string(prefix) + "an exception that is not a standard one");
    }
  } catch (...) {
    // Even reporting failed (memory ran out): a resolver dropped with the task still
    // rejects its call.
    std::fputs("[task] a failed task could not report its failure\n", stderr);
  }
}

}  // namespace nuvik::framework
