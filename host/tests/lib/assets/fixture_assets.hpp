#pragma once

#include "lib/assets/embedded_assets.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nuvik::assets {

// The table packed from tests/lib/assets/fixture at build time.
EmbeddedAssets fixture_assets();

}  // namespace nuvik::assets

namespace nuvik::assets::testing {

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace nuvik::assets::testing
