/*
 * Walks the bytes once, noting the NAL type that follows each start code.
 */
#include "mf_encoder/nal_scan.hpp"

namespace nuvik {

NalTypesPresent scan_annexb_nal_types(std::span<const std::uint8_t> bytes) {
  NalTypesPresent found;
  std::size_t index = 0;
  while (index + 3 < bytes.size()) {
    if (bytes[index] == 0 && bytes[index + 1] == 0 && bytes[index + 2] == 1) {
      // The low five bits hold the type: 0x65 & 0x1F = 5, an IDR slice.
      const unsigned type = bytes[index + 3] & 0x1Fu;
      found.idr = found.idr || type == 5;
      found.sps = found.sps || type == 7;
      if (type == 1 || type == 5) ++found.slices;
      index += 3;
    } else {
      index += 1;
    }
  }
  return found;
}

}  // namespace nuvik
