#include "lib/assets/generator/packed_file.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace nuvik::assets::generator {
namespace fs = std::filesystem;

namespace {

// Bump when the generated source's shape changes, so old outputs are rewritten.
constexpr std::string_view TABLE_FORMAT = "nuvik-assets-1";

std::vector<std::uint8_t> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fnv1a {
  std::uint64_t state = 0xcbf29ce484222325ULL;
  void add(const std::uint8_t* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
      state ^= bytes[i];
      state *= 0x100000001b3ULL;
    }
  }
  void add(std::string_view text) { add(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }
  void add_size(std::size_t size) {
    const std::string digits = std::to_string(size) + ";";
    add(digits);
  }
};

}  // namespace

std::vector<PackedFile> read_folder(const std::string& folder) {
  const fs::path root(folder);
  if (!fs::is_directory(root)) throw std::runtime_error("not a folder: " + folder);
  std::vector<PackedFile> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    std::string path = "/" + item.path().lexically_relative(root).generic_string();
    files.push_back(PackedFile{std::move(path), read_bytes(item.path()), {}});
  }
  std::sort(files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b) { return a.path < b.path; });
  return files;
}

std::string fingerprint(const std::vector<PackedFile>& files) {
  Fnv1a hash;
  hash.add(TABLE_FORMAT);
  for (const PackedFile& file : files) {
    hash.add_size(file.path.size());
    hash.add(file.path);
    hash.add_size(file.original.size());
    hash.add(file.original.data(), file.original.size());
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.state));
  return text;
}

void compress_all(std::vector<PackedFile>& files) {
  for (PackedFile& file : files) {
    std::size_t size = BrotliEncoderMaxCompressedSize(file.original.size());
    if (size == 0) size = file.original.size() + 1024;
    file.compressed.resize(size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, file.original.size(),
                               file.original.data(), &size, file.compressed.data())) {
      throw std::runtime_error("cannot compress " + file.path);
    }
    file.compressed.resize(size);
  }
}

}  // namespace nuvik::assets::generator
