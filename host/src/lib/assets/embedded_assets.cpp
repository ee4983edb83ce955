#include "lib/assets/embedded_assets.hpp"

#include "lib/assets/perfect_hash.hpp"

namespace nuvik::assets {

const AssetEntry* EmbeddedAssets::find(std::string_view path) const {
  if (slots_.empty() || bucket_seeds_.empty() || path.empty()) return nullptr;
  const std::uint64_t seed = bucket_seeds_[bucket_of(path, bucket_seeds_.size())];
  const AssetEntry& entry = slots_[slot_of(path, seed, slots_.size())];
  return entry.path == path ? &entry : nullptr;
}

}  // namespace nuvik::assets
