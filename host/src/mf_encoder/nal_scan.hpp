#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace nuvik {

struct NalTypesPresent {
  bool idr = false;  // NAL unit type 5
  bool sps = false;  // NAL unit type 7
  std::size_t slices = 0;  // coded slices: NAL unit types 1 and 5
};

// Looks at every three-byte start code 00 00 01 that has a byte after it; a four-byte
// start code is found through its last three bytes.
NalTypesPresent scan_annexb_nal_types(std::span<const std::uint8_t> bytes);

}  // namespace nuvik
