#include "lib/assets/generator/table_layout.hpp"

#include "lib/assets/perfect_hash.hpp"

#include <algorithm>
#include <stdexcept>

namespace nuvik::assets::generator {

TableLayout lay_out(const std::vector<PackedFile>& files) {
  // Half the slots stay free, so a seed for each bucket is found after a few tries.
  const std::size_t bucket_count = std::max<std::size_t>(1, files.size());
  const std::size_t slot_count = std::max<std::size_t>(1, files.size() * 2);
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < files.size(); ++i) buckets[bucket_of(files[i].path, bucket_count)].push_back(i);

  std::vector<std::size_t> order(bucket_count);
  for (std::size_t i = 0; i < bucket_count; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  TableLayout layout{std::vector<std::uint64_t>(bucket_count, 0), std::vector<std::optional<std::size_t>>(slot_count)};
  constexpr std::uint64_t max_tries = 10'000'000;
  for (const std::size_t bucket : order) {
    if (buckets[bucket].empty()) continue;
    bool placed = false;
    for (std::uint64_t seed = 1; seed <= max_tries && !placed; ++seed) {
      std::vector<std::size_t> chosen;
      for (const std::size_t file : buckets[bucket]) {
        const std::size_t slot = slot_of(files[file].path, seed, slot_count);
        if (layout.slots[slot] || std::find(chosen.begin(), chosen.end(), slot) != chosen.end()) break;
        chosen.push_back(slot);
      }
      if (chosen.size() != buckets[bucket].size()) continue;
      for (std::size_t k = 0; k < chosen.size(); ++k) layout.slots[chosen[k]] = buckets[bucket][k];
      layout.bucket_seeds[bucket] = seed;
      placed = true;
    }
    if (!placed) throw std::runtime_error("no perfect-hash seed found for " + files[buckets[bucket][0]].path);
  }
  return layout;
}

}  // namespace nuvik::assets::generator
