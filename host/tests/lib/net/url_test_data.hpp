#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace nuvik::net::testing {

// Reads a Web Platform Tests JSON file from the shared test data folder. Lone UTF-16
// surrogates in its \u escapes become U+FFFD first, as a browser's USVString conversion does.
nlohmann::json load_test_data(const std::string& file_name);

}  // namespace nuvik::net::testing
