/*
 * Resolves the user's data folder, and a file of the application below it, from environment
 * variables supplied by a table, so the real environment plays no part.
 */
#include "lib/app/data_folder.hpp"

#include <gtest/gtest.h>

#include <map>

namespace nuvik::app {
namespace {

TEST(DataFolder, TheUsersDataFolderAsTheWebViewFindsIt) {
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{{"XDG_DATA_HOME", "/data/home"}, {"HOME", "/home/u"}}, "/data/home"},
      // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules have it.
      {{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}}, "/home/u/.local/share"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share"},
  };
  for (const auto& [variables, folder] : cases) {
    // An unset variable gives no value, while an empty one gives an empty string; the table has
    // both, and both must fall back to the folder below HOME.
    const EnvironmentLookup lookup = [&](const char* name) -> std::optional<std::string> {
      const auto found = variables.find(name);
      if (found == variables.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(user_data_folder(lookup), folder);
    EXPECT_EQ(app_data_file(lookup, "screencast-restore-tokens"),
              std::filesystem::path(folder) / "com.tarvonex.nuvik" / "screencast-restore-tokens");
  }
}

}  // namespace
}  // namespace nuvik::app
