#include "framework/save_dialog_paths.hpp"

namespace nuvik::framework {

void SaveDialogPaths::add(std::string path) {
  const std::scoped_lock lock(mutex_);
  paths_.insert(std::move(path));
}

bool SaveDialogPaths::contains(std::string_view path) const {
  const std::scoped_lock lock(mutex_);
  return paths_.find(path) != paths_.end();
}

}  // namespace nuvik::framework
