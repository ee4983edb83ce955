/*
 * Feeds short hand-made Annex B buffers to the NAL scanner and checks the IDR flag, the SPS flag
 * and the slice count that it returns. The table also covers empty, cut-off and malformed input.
 */
#include <gtest/gtest.h>

#include "mf_encoder/nal_scan.hpp"

namespace nuvik {
namespace {

TEST(NalScan, FindsIdrSpsAndSlicesBehindThreeAndFourByteStartCodes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool idr, sps;
    std::size_t slices;
  };
  // The type is the header byte & 0x1F: 0x65 and 0xE5 give 5 (IDR), 0x67 gives 7 (SPS) and 0x41
  // gives 1 (another slice). Types 1 and 5 count as slices; 0x68, type 8, sets nothing. A single
  // zero before the 1 is no start code.
  const Case cases[] = {
      {{0, 0, 0, 1, 0x65, 0x88}, true, false, 1},
      {{0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88}, true, true, 1},
      {{0, 0, 0, 1, 0x41, 0x9A}, false, false, 1},
      {{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x41, 0x9A}, false, true, 1},
      {{0, 0, 0, 1, 0x41, 0x9A, 0, 0, 1}, false, false, 1},  // a start code ending the buffer is not read
      {{0, 0, 1, 0x65}, true, false, 1},
      {{0, 0, 1}, false, false, 0},
      {{}, false, false, 0},
      {{0x65, 0x67, 0, 1, 0x65}, false, false, 0},
      {{0, 0, 1, 0xE5}, true, false, 1},  // only the low five bits name the type
  };
  for (const Case& c : cases) {
    const NalTypesPresent found = scan_annexb_nal_types(c.bytes);
    EXPECT_EQ(found.idr, c.idr) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(found.sps, c.sps) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(found.slices, c.slices) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace nuvik
