#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nuvik::assets::generator {

struct PackedFile {
  std::string path;  // absolute within the page: "/assets/index-XXXX.js"
  std::vector<std::uint8_t> original;
  std::vector<std::uint8_t> compressed;
};

// Every regular file under `folder`, keyed by its path relative to it, sorted by path.
// Throws when the folder cannot be read.
std::vector<PackedFile> read_folder(const std::string& folder);

// Identifies the folder's content (paths and bytes) and the table format.
std::string fingerprint(const std::vector<PackedFile>& files);

// Fills each file's `compressed` with its Brotli stream at the highest quality.
void compress_all(std::vector<PackedFile>& files);

}  // namespace nuvik::assets::generator
