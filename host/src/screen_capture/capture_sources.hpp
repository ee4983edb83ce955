#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen_capture/capture_facility.hpp"

namespace nuvik {

// What list_capture_sources answers for one source: `id` "display:N" or "window:N",
// `kind` "monitor" or "window".
struct CaptureSource {
  std::string id;
  std::string name;
  std::string kind;
};

std::string source_id_text(const CaptureTarget& target);

// True when the UTF-8 text is empty or only Unicode white space (ideographic space too).
bool is_blank_title(std::string_view title);

// Displays always; windows whose title is blank are left out. A source the desktop's dialog
// picks is named by its kind alone: "整个屏幕" or "窗口".
std::vector<CaptureSource> capture_sources_from_targets(std::span<const CaptureTarget> targets);

// The first target whose source id equals `source_id` byte for byte; blank-titled
// windows take part although they are never listed.
std::optional<CaptureTarget> find_capture_target(std::span<const CaptureTarget> targets, std::string_view source_id);

}  // namespace nuvik
