#pragma once

#include <string>
#include <string_view>

namespace nuvik::desktop {

// "Hello, " + name + "! " + a sentence saying the host answered.
std::string greet(std::string_view name);

}  // namespace nuvik::desktop
