#include "lib/desktop/greet.hpp"

namespace nuvik::desktop {

std::string greet(std::string_view name) {
  std::string answer = "Hello, ";
  answer.append(name).append("! You've been greeted from the Nuvik host.");
  return answer;
}

}  // namespace nuvik::desktop
