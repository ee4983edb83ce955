/*
 * Derives data paths from environment lookups alone, without creating any folder.
 */
#include "lib/app/data_folder.hpp"

#include "config/identity.hpp"

namespace nuvik::app {

std::filesystem::path user_data_folder(const EnvironmentLookup& lookup) {
  // An empty or relative value, such as "data", is not absolute, so the HOME branch is used
  // instead.
  if (const std::optional<std::string> data_home = lookup("XDG_DATA_HOME");
      data_home && std::filesystem::path(*data_home).is_absolute()) {
    return *data_home;
  }
  return std::filesystem::path(lookup("HOME").value_or("")) / ".local/share";
}

std::filesystem::path app_data_file(const EnvironmentLookup& lookup, const char* name) {
  return user_data_folder(lookup) / config::IDENTIFIER / name;
}

}  // namespace nuvik::app
