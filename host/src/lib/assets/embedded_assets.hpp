#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nuvik::assets {

// One packed file. `path` is absolute ("/index.html"); an empty path marks a free slot.
struct AssetEntry {
  std::string_view path;
  std::span<const std::uint8_t> compressed;  // Brotli
  std::size_t original_size = 0;
};

// The read-only map from absolute path to Brotli-compressed file, fixed at build time.
// It views static tables emitted by the asset generator (a perfect-hash layout), so
// copies are cheap and never own the bytes. Default-constructed it is empty.
class EmbeddedAssets {
 public:
  EmbeddedAssets() = default;
  EmbeddedAssets(std::span<const AssetEntry> slots, std::span<const std::uint64_t> bucket_seeds,
                 std::size_t entry_count)
      : slots_(slots), bucket_seeds_(bucket_seeds), entry_count_(entry_count) {}

  // Exact lookup by absolute path; null when the path is not packed.
  [[nodiscard]] const AssetEntry* find(std::string_view path) const;

  [[nodiscard]] std::size_t size() const { return entry_count_; }

  // Calls `visit(const AssetEntry&)` for every packed file, in no particular order.
  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const AssetEntry& entry : slots_) {
      if (!entry.path.empty()) visit(entry);
    }
  }

 private:
  std::span<const AssetEntry> slots_;
  std::span<const std::uint64_t> bucket_seeds_;
  std::size_t entry_count_ = 0;
};

// The page's files, packed from the page build when the host was built.
EmbeddedAssets page_assets();

}  // namespace nuvik::assets
