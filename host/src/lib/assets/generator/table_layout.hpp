#pragma once

#include "lib/assets/generator/packed_file.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace nuvik::assets::generator {

// Where each file sits in the perfect-hash table that EmbeddedAssets::find reads.
struct TableLayout {
  std::vector<std::uint64_t> bucket_seeds;
  std::vector<std::optional<std::size_t>> slots;  // index into the files, or free
};

// Finds a seed per bucket that places every key of the bucket on a free slot of its own.
TableLayout lay_out(const std::vector<PackedFile>& files);

}  // namespace nuvik::assets::generator
