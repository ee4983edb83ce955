#include "framework/save_dialog_paths.hpp"

namespace nuvik::framework {

std::string suggested_file_name(std::string_view suggestion) {
  std::string name(suggestion.substr(suggestion.find_last_of("/\\") + 1));
  std::erase(name, '\0');
  if (name.empty() || name == "." || name == "..") return std::string(DEFAULT_SAVE_NAME);
  return name;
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
