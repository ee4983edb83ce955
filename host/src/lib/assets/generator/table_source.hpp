#pragma once

#include "lib/assets/generator/packed_file.hpp"
#include "lib/assets/generator/table_layout.hpp"

#include <string>
#include <vector>

namespace nuvik::assets::generator {

// True when `output` exists and was generated from content with this fingerprint.
bool output_is_current(const std::string& output, const std::string& fingerprint);

// Writes the C++ source defining `nuvik::assets::<accessor>()`, replacing `output` at once.
void write_source(const std::string& output, const std::string& fingerprint, const std::string& accessor,
                  const std::vector<PackedFile>& files, const TableLayout& layout);

}  // namespace nuvik::assets::generator
