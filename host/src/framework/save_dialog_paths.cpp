/*
 * Reduces a suggested file name to a bare one, picks the folder for it, and remembers the paths
 * added. The first two steps are pure functions; the path set is the only shared state, and its
 * mutex is held for each insert and lookup.
 */
#include "framework/save_dialog_paths.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace nuvik::framework {
namespace {

constexpr std::array<std::string_view, 13> PICTURE_EXTENSIONS = {
    "png", "jpg", "jpeg", "gif", "webp", "bmp", "svg", "avif", "tif", "tiff", "heic", "heif", "ico"};

bool is_picture_extension(std::string_view extension) {
  std::string lower(extension);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::ranges::find(PICTURE_EXTENSIONS, lower) != PICTURE_EXTENSIONS.end();
}

}  // namespace

std::string suggested_file_name(std::string_view suggestion) {
  // With no separator, find_last_of gives npos and npos + 1 wraps to 0, which keeps the whole
  // name.
  std::string name(suggestion.substr(suggestion.find_last_of("/\\") + 1));
  std::erase(name, '\0');
  if (name.empty() || name == "." || name == "..") return std::string(DEFAULT_SAVE_NAME);
  return name;
}

SaveFolder save_folder_for(std::string_view proposed_name, const std::vector<std::string>& filter_extensions) {
  bool picture = false;
  // all_of is true for an empty list, so having no filter needs its own branch.
  if (filter_extensions.empty()) {
    const auto dot = proposed_name.find_last_of('.');
    // A leading dot starts no extension: ".png" goes to downloads, "a.png" to pictures.
    picture = dot != std::string_view::npos && dot > 0 && is_picture_extension(proposed_name.substr(dot + 1));
  } else {
    picture = std::ranges::all_of(filter_extensions, [](const std::string& e) { return is_picture_extension(e); });
  }
  return picture ? SaveFolder::pictures : SaveFolder::downloads;
}

void SaveDialogPaths::add(std::string path) {
  const std::scoped_lock lock(mutex_);
  paths_.insert(std::move(path));
}

bool SaveDialogPaths::contains(std::string_view path) const {
  const std::scoped_lock lock(mutex_);
  return paths_.find(path) != paths_.end();
}

}  // namespace nuvik::framework
