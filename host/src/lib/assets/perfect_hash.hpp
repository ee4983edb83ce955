#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nuvik::assets {

// The hash shared by the build-time table generator and the run-time lookup; both
// sides must agree bit for bit, so it lives in this one header.
constexpr std::uint64_t path_hash(std::string_view path, std::uint64_t seed) {
  std::uint64_t hash = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
  for (const char c : path) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  return hash;
}

// Two-level lookup: the first hash picks a bucket, the bucket's seed places the key.
constexpr std::size_t bucket_of(std::string_view path, std::size_t bucket_count) {
  return static_cast<std::size_t>(path_hash(path, 0) % bucket_count);
}

constexpr std::size_t slot_of(std::string_view path, std::uint64_t bucket_seed, std::size_t slot_count) {
  return static_cast<std::size_t>(path_hash(path, bucket_seed) % slot_count);
}

}  // namespace nuvik::assets
