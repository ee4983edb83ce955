#pragma once

#include "framework/command.hpp"

namespace nuvik::app {

// The handler of the nine host commands. True when `call` names one of them (answered
// now, or later by its task on the worker pool); false leaves it to the framework,
// which rejects it with "Command NAME not found".
bool dispatch_command(framework::CommandCall& call);

}  // namespace nuvik::app
