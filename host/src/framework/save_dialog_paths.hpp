#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace nuvik::framework {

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
