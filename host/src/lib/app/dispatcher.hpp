#pragma once

#include "framework/command.hpp"
#include "lib/app/command_services.hpp"

namespace nuvik::app {

// The handler of the nine host commands. True when `call` names one of them (answered
// now, or later by its task on a worker); false leaves it to the framework, which
// rejects it with "Command NAME not found".
bool dispatch_command(const CommandServices& services, framework::CommandCall& call);

}  // namespace nuvik::app
