/*
 * Formats a version as dotted decimal text and builds the package record, version 0.1.0, from the
 * product name.
 */
#include "config/identity.hpp"

namespace nuvik::config {

std::string SemanticVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

PackageInfo package_info() {
  return PackageInfo{std::string(PRODUCT_NAME), SemanticVersion{0, 1, 0}};
}

}  // namespace nuvik::config
