#pragma once

#include <string>

namespace nuvik::framework {

// Names the GUI toolkit and the modules the framework is built on, for diagnostics.
struct ToolkitInfo {
  std::string qt_version;
  std::string web_engine_class;
  std::string web_channel_class;
  std::string keychain_job_class;
};

ToolkitInfo toolkit_info();

}  // namespace nuvik::framework
