#include <gtest/gtest.h>

#include "mf_encoder/nal_scan.hpp"

namespace nuvik {
namespace {

TEST(NalScan, FindsIdrAndSpsBehindThreeAndFourByteStartCodes) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool idr, sps;
  };
  const Case cases[] = {
      {{0, 0, 0, 1, 0x65, 0x88}, true, false},
      {{0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68, 0xCE, 0, 0, 1, 0x65, 0x88}, true, true},
      {{0, 0, 0, 1, 0x41, 0x9A}, false, false},
      {{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x41, 0x9A}, false, true},
      {{0, 0, 0, 1, 0x41, 0x9A, 0, 0, 1}, false, false},  // a start code ending the buffer is not read
      {{0, 0, 1, 0x65}, true, false},
      {{0, 0, 1}, false, false},
      {{}, false, false},
      {{0x65, 0x67, 0, 1, 0x65}, false, false},
      {{0, 0, 1, 0xE5}, true, false},  // only the low five bits name the type
  };
  for (const Case& c : cases) {
    const NalTypesPresent found = scan_annexb_nal_types(c.bytes);
    EXPECT_EQ(found.idr, c.idr) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(found.sps, c.sps) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace nuvik
