#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nuvik::framework {

// What the save dialog proposes for the file name the page suggests: the last part alone,
// so that a suggestion cannot pick the folder (../x, a/b, C:\x and /etc/passwd propose x, b,
// x and passwd). A slash and a backslash both separate parts; NUL bytes are dropped; a
// suggestion that leaves no name (empty, ".", "..", "a/") proposes DEFAULT_SAVE_NAME.
inline constexpr std::string_view DEFAULT_SAVE_NAME = "未命名";
std::string suggested_file_name(std::string_view suggestion);

// The user's folder a save dialog opens in: pictures when what is saved is a picture (every
// extension of the page's filters is a picture's; with no filter, the proposed name's
// extension), downloads for anything else. Extensions compare without case.
enum class SaveFolder { pictures, downloads };
SaveFolder save_folder_for(std::string_view proposed_name, const std::vector<std::string>& filter_extensions);

// The paths that the host's own save dialog answered in this run: the only files the page
// may have the host write. Any thread.
class SaveDialogPaths {
 public:
  void add(std::string path);
  [[nodiscard]] bool contains(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> paths_;
};

}  // namespace nuvik::framework
