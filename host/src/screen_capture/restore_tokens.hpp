#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.hpp"
#include "screen_capture/capture_facility.hpp"

namespace nuvik {

// The portal's restore tokens of the last screen share and the last window share: with one, the
// desktop brings the same choice back without its dialog.
struct RestoreTokens {
  std::optional<std::string> monitor;
  std::optional<std::string> window;

  std::optional<std::string>& of(TargetKind kind) { return kind == TargetKind::display ? monitor : window; }
  friend bool operator==(const RestoreTokens&, const RestoreTokens&) = default;
};

// The file's text: a line "monitor TOKEN" and a line "window TOKEN", each only when kept.
std::string restore_tokens_text(const RestoreTokens& tokens);
// None at all for a text that is not such lines (a token is printable ASCII without spaces).
RestoreTokens parse_restore_tokens(std::string_view text);

// A missing, unreadable or corrupt file keeps no token.
RestoreTokens read_restore_tokens(const std::filesystem::path& file);
// Makes the file's folder, and replaces the file whole.
Result<Unit> write_restore_tokens(const std::filesystem::path& file, const RestoreTokens& tokens);

}  // namespace nuvik
