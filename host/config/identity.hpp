/*
 * Holds the product's name, version text and identifier, plus a version record that compares field
 * by field.
 */
#pragma once

#include <string>
#include <string_view>

namespace nuvik::config {

inline constexpr std::string_view PRODUCT_NAME = "Nuvik";
// package_info() spells the same version as the numbers 0, 1, 0, so a version change has to touch
// both.
inline constexpr std::string_view PRODUCT_VERSION = "0.1.0";
inline constexpr std::string_view IDENTIFIER = "com.tarvonex.nuvik";

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;

  [[nodiscard]] std::string text() const;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
};

PackageInfo package_info();

}  // namespace nuvik::config
