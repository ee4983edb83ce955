/*
 * Turns the facility's targets into the list shown to the user, and finds a target again from the
 * id in that list. Both directions use source_id_text, so a listed id matches for as long as the
 * target keeps its kind and number. Blank titles are detected by decoding UTF-8.
 */
#include "screen_capture/capture_sources.hpp"

#include <algorithm>

namespace nuvik {

namespace {

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 sequence at `index`; false for a malformed one.
bool next_code_point(std::string_view text, std::size_t& index, char32_t& out) {
  // The lead byte gives the length and the top bits; each following byte adds six more. For
  // example E3 80 80 starts with 3 and becomes 0x3000, the ideographic space.
  const auto lead = static_cast<unsigned char>(text[index]);
  std::size_t length = 0;
  if (lead < 0x80) {
    out = lead;
    length = 1;
  } else if ((lead & 0xE0) == 0xC0) {
    out = lead & 0x1Fu;
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    out = lead & 0x0Fu;
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    out = lead & 0x07u;
    length = 4;
  } else {
    return false;
  }
  // Checked before the following bytes are read, so a sequence cut off at the end of the text
  // counts as malformed.
  if (index + length > text.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[index + i]);
    if ((next & 0xC0) != 0x80) return false;
    out = (out << 6) | (next & 0x3Fu);
  }
  index += length;
  return true;
}

}  // namespace

std::string source_id_text(const CaptureTarget& target) {
  return (target.kind == TargetKind::display ? "display:" : "window:") + std::to_string(target.id);
}

bool is_blank_title(std::string_view title) {
  std::size_t index = 0;
  while (index < title.size()) {
    char32_t c = 0;
    // Malformed UTF-8 counts as visible content, so a window with such a title is still listed.
    if (!next_code_point(title, index, c) || !is_unicode_white_space(c)) return false;
  }
  return true;
}

std::vector<CaptureSource> capture_sources_from_targets(std::span<const CaptureTarget> targets) {
  std::vector<CaptureSource> sources;
  for (const CaptureTarget& target : targets) {
    // Tested first because these targets have no title: a window kind would otherwise be dropped
    // as blank.
    if (target.desktop_picks) {
      sources.push_back({source_id_text(target), target.kind == TargetKind::display ? "整个屏幕" : "窗口",
                         target.kind == TargetKind::display ? "monitor" : "window"});
    } else if (target.kind == TargetKind::display) {
      // A display is never dropped; with a blank title, display 2 is named by its number instead.
      const std::string title = is_blank_title(target.title) ? "显示器 " + std::to_string(target.id) : target.title;
      sources.push_back({source_id_text(target), "整个屏幕 · " + title, "monitor"});
    } else if (!is_blank_title(target.title)) {
      sources.push_back({source_id_text(target), "窗口 · " + target.title, "window"});
    }
  }
  return sources;
}

std::optional<CaptureTarget> find_capture_target(std::span<const CaptureTarget> targets, std::string_view source_id) {
  const auto found = std::find_if(targets.begin(), targets.end(),
                                  [&](const CaptureTarget& target) { return source_id_text(target) == source_id; });
  if (found == targets.end()) return std::nullopt;
  // Returns a copy, so the result does not depend on the caller's list.
  return *found;
}

}  // namespace nuvik
