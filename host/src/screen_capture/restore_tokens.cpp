/*
 * Keeps up to two restore tokens, one for a monitor and one for a window, in a small text file
 * with a kind, a space and a token per line. Reading is all or nothing: a missing file or any
 * malformed line gives an empty set, not an error. Writing does report its failures.
 */
#include "screen_capture/restore_tokens.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

namespace nuvik {

namespace {

constexpr std::size_t kLongestToken = 512;

// Accepts 1 to 512 printable ASCII characters without spaces. Bytes above 127 fail whether char is
// signed or not: they compare either below the space or above '~'.
bool is_token(std::string_view token) {
  if (token.empty() || token.size() > kLongestToken) return false;
  for (const char c : token) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

std::string restore_tokens_text(const RestoreTokens& tokens) {
  std::string text;
  if (tokens.monitor) text += "monitor " + *tokens.monitor + "\n";
  if (tokens.window) text += "window " + *tokens.window + "\n";
  return text;
}

RestoreTokens parse_restore_tokens(std::string_view text) {
  RestoreTokens tokens;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Text cut off mid-line is refused whole: "monitor abc\nwindow de" yields not even the monitor
    // token.
    if (end == std::string_view::npos) return {};
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return {};
    const std::string_view kind = line.substr(0, space);
    const std::string_view token = line.substr(space + 1);
    if (!is_token(token)) return {};
    // A second line of the same kind fails this test and ends in the refusal below, as an unknown
    // kind does.
    if (kind == "monitor" && !tokens.monitor) {
      tokens.monitor = std::string(token);
    } else if (kind == "window" && !tokens.window) {
      tokens.window = std::string(token);
    } else {
      return {};
    }
  }
  return tokens;
}

RestoreTokens read_restore_tokens(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return {};
  std::ostringstream text;
  text << stream.rdbuf();
  return parse_restore_tokens(text.str());
}

Result<Unit> write_restore_tokens(const std::filesystem::path& file, const RestoreTokens& tokens) {
  std::error_code failure;
  std::filesystem::create_directories(file.parent_path(), failure);
  if (failure) return error("无法保存屏幕共享的选择：" + failure.message());
  // Written beside and renamed over, so a reader never sees half a file.
  std::filesystem::path written = file;
  written += ".new";
  {
    std::ofstream stream(written, std::ios::binary | std::ios::trunc);
    stream << restore_tokens_text(tokens);
    // Flushing here brings out write errors while the old file is still in place; the block then
    // closes the stream before the rename.
    if (!stream.flush()) return error("无法保存屏幕共享的选择：" + written.string());
  }
  std::filesystem::rename(written, file, failure);
  if (failure) return error("无法保存屏幕共享的选择：" + failure.message());
  return Unit{};
}

}  // namespace nuvik
