#pragma once

#include "framework/result.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace nuvik::desktop {

// Writes `bytes` to `path` (relative paths resolve against the current directory; no
// folder is created). The bytes go to a temporary file beside the target that then
// replaces it, so a failed write never leaves an existing file truncated. Only a regular
// file is written: a pipe, device or socket is refused ("不允许的路径: 不是普通文件"), and so is a
// path with a NUL byte ("不允许的路径: 路径中有空字节"). Other errors are the system's message
// followed by " (os error N)".
Result<Unit> save_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace nuvik::desktop
