/*
 * Checks how a picture in a producer's shared memory is copied into a captured frame with packed
 * BGRA rows. A helper lays out a tiny 3 x 2 picture in a chosen channel order, offset and stride,
 * a chunk describes that memory, and the copy's result and the frame's bytes are compared with the
 * same pixel formula. The result has three outcomes: a changed picture is written, an unchanged
 * one leaves the pixels equal, and a chunk without a whole picture leaves the frame untouched.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "screen_capture/cast_frame.hpp"

namespace nuvik::pipewire {
namespace {

// No pixel byte made below equals this value, so padding copied by mistake shows up in a
// comparison.
constexpr std::uint8_t kFiller = 0xEE;
constexpr std::uint32_t kWidth = 3;
constexpr std::uint32_t kHeight = 2;

// A pixel of its own at every position, its fourth byte never 0xFF, so that a copied row of
// the wrong place or an alpha left as it was shows.
std::array<std::uint8_t, 4> bgra_at(std::uint32_t x, std::uint32_t y) {
  // For example, the pixel at x 2, y 1 is {12, 21, 33, 0x45}.
  return {static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(20 + y), static_cast<std::uint8_t>(30 + x + y),
          static_cast<std::uint8_t>(0x40 + x * 2 + y)};
}

std::array<std::uint8_t, 4> in_layout(std::array<std::uint8_t, 4> bgra, CastLayout layout) {
  const bool rgb = layout == CastLayout::rgbx || layout == CastLayout::rgba;
  // Swapping the first and third bytes is the whole difference between the two orders; the fourth
  // byte keeps its place.
  return rgb ? std::array<std::uint8_t, 4>{bgra[2], bgra[1], bgra[0], bgra[3]} : bgra;
}

// The memory a producer shares: filler, then the rows at `offset`, `stride` apart.
std::vector<std::uint8_t> shared_memory(CastLayout layout, std::uint32_t offset, std::uint32_t stride,
                                        std::uint32_t size) {
  std::vector<std::uint8_t> memory(size, kFiller);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const auto pixel = in_layout(bgra_at(x, y), layout);
      const std::size_t at = offset + std::size_t{y} * stride + std::size_t{x} * 4;
      // A pixel that would not fit whole is left out, so a small `size` cannot cause a write past
      // the vector.
      if (at + 4 <= memory.size()) std::copy(pixel.begin(), pixel.end(), memory.begin() + static_cast<long>(at));
    }
  }
  return memory;
}

TEST(CastFrame, CopiesThePictureIntoPackedBgraRows) {
  struct Case {
    const char* name;
    CastLayout layout;
    std::uint32_t offset;
    // The chunk's stride and the real one are separate fields because a chunk may say 0 while its
    // rows still lie 12 bytes apart.
    std::int32_t stride;        // as the chunk says
    std::uint32_t row_stride;   // as the memory is laid out
    bool opaque;
  };
  const Case cases[] = {
      {"bgrx packed", CastLayout::bgrx, 0, 12, 12, true},
      {"bgra keeps its alpha", CastLayout::bgra, 0, 12, 12, false},
      {"rgbx swapped", CastLayout::rgbx, 0, 12, 12, true},
      {"rgba swapped, alpha kept", CastLayout::rgba, 0, 12, 12, false},
      {"padded rows at an offset", CastLayout::bgrx, 40, 20, 20, true},
      {"stride 0 means packed rows", CastLayout::bgra, 8, 0, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last row needs no padding after it. With a stride of 20 that is 20 * 1 + 12 = 32 bytes,
    // although the memory behind the offset holds 40.
    const std::uint32_t needed = c.row_stride * (kHeight - 1) + kWidth * 4;
    const auto memory = shared_memory(c.layout, c.offset, c.row_stride, c.offset + c.row_stride * kHeight);
    const CastChunk chunk{memory.data(), static_cast<std::uint32_t>(memory.size()), c.offset, needed, c.stride, false};
    CapturedFrame frame;
    // Set beforehand, so the check below shows that a copied change clears it.
    frame.still = true;
    ASSERT_EQ(copy_cast_frame(chunk, {c.layout, kWidth, kHeight}, frame), CastCopy::changed);
    EXPECT_EQ(frame.width, kWidth);
    EXPECT_EQ(frame.height, kHeight);
    EXPECT_FALSE(frame.still);
    ASSERT_EQ(frame.pixels.size(), std::size_t{kWidth} * 4 * kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        auto expected = bgra_at(x, y);
        // The x layouts carry no alpha, so their fourth byte must come out as 0xFF whatever the
        // producer left there; bgra and rgba keep theirs.
        if (c.opaque) expected[3] = 0xFF;
        const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
        const std::array<std::uint8_t, 4> got{frame.pixels[at], frame.pixels[at + 1], frame.pixels[at + 2],
                                              frame.pixels[at + 3]};
        EXPECT_EQ(got, expected) << "pixel " << x << "," << y;
      }
    }
  }
}

TEST(CastFrame, LeavesTheFrameAloneWhenTheChunkHasNoWholePicture) {
  constexpr std::uint32_t kStride = 16;
  // 16 * 1 + 12 = 28 bytes, the smallest chunk size that holds both rows.
  constexpr std::uint32_t kNeeded = kStride * (kHeight - 1) + kWidth * 4;
  const auto memory = shared_memory(CastLayout::bgrx, 8, kStride, 8 + kStride * kHeight);
  const auto max_size = static_cast<std::uint32_t>(memory.size());
  struct Case {
    const char* name;
    CastChunk chunk;
    CastPicture picture;
  };
  const CastPicture picture{CastLayout::bgrx, kWidth, kHeight};
  // Each row spoils one thing in a description that would otherwise be good. The memory is 8 + 32
  // = 40 bytes, so in the row that runs past the end the offset is 40 - 28 + 1 = 13, and 13 + 28 =
  // 41 is one byte too far. The narrow stride is 8 where a row takes 12.
  const Case cases[] = {
      {"corrupted", {memory.data(), max_size, 8, kNeeded, kStride, true}, picture},
      {"size 0", {memory.data(), max_size, 8, 0, kStride, false}, picture},
      {"one byte short of the last row", {memory.data(), max_size, 8, kNeeded - 1, kStride, false}, picture},
      {"rows past the end of the memory", {memory.data(), max_size, max_size - kNeeded + 1, kNeeded, kStride, false},
       picture},
      {"stride narrower than a row", {memory.data(), max_size, 8, kNeeded, kWidth * 4 - 4, false}, picture},
      {"stride upwards", {memory.data(), max_size, 8, kNeeded, -static_cast<std::int32_t>(kStride), false}, picture},
      {"memory not mapped", {nullptr, max_size, 8, kNeeded, kStride, false}, picture},
      {"no format yet", {memory.data(), max_size, 8, kNeeded, kStride, false}, CastPicture{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size and the three bytes do not belong together and match no case, so any write to the
    // frame shows, including a cleared still mark.
    CapturedFrame frame{7, 5, {1, 2, 3}, true};
    EXPECT_EQ(copy_cast_frame(c.chunk, c.picture, frame), CastCopy::none);
    EXPECT_EQ(frame.width, 7u);
    EXPECT_EQ(frame.height, 5u);
    EXPECT_EQ(frame.pixels, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(frame.still);
  }
}

// The offset counts modulo the memory's size, so a first row that wraps is where it says.
TEST(CastFrame, TakesTheOffsetModuloTheMemorysSize) {
  constexpr std::uint32_t kStride = 12;
  const auto memory = shared_memory(CastLayout::bgra, 4, kStride, 4 + kStride * kHeight);
  const auto max_size = static_cast<std::uint32_t>(memory.size());
  // The memory is 28 bytes and the offset 32, which comes to 4 modulo 28, just where the rows were
  // laid. The 24 bytes of rows then end exactly at the end of the memory.
  const CastChunk chunk{memory.data(), max_size, max_size + 4, kStride * kHeight, kStride, false};
  CapturedFrame frame;
  ASSERT_EQ(copy_cast_frame(chunk, {CastLayout::bgra, kWidth, kHeight}, frame), CastCopy::changed);
  const auto first = bgra_at(0, 0);
  EXPECT_EQ((std::array<std::uint8_t, 4>{frame.pixels[0], frame.pixels[1], frame.pixels[2], frame.pixels[3]}), first);
}

TEST(CastFrame, WritesIntoTheFramesOwnMemory) {
  const auto memory = shared_memory(CastLayout::bgrx, 0, kWidth * 4, kWidth * 4 * kHeight);
  const CastChunk chunk{memory.data(), static_cast<std::uint32_t>(memory.size()), 0,
                        static_cast<std::uint32_t>(memory.size()), kWidth * 4, false};
  CapturedFrame frame;
  // The picture needs 24 bytes, well within the reserve, so the copy has no cause to reallocate.
  // The pointer must be read after this line, as reserving may move the storage.
  frame.pixels.reserve(1024);
  const std::uint8_t* storage = frame.pixels.data();
  ASSERT_EQ(copy_cast_frame(chunk, {CastLayout::bgrx, kWidth, kHeight}, frame), CastCopy::changed);
  EXPECT_EQ(frame.pixels.data(), storage);
}

// The same picture sent again is unchanged in every layout (the fourth byte of an x layout
// included, which the frame holds as opaque); a change of one byte anywhere, or of the size, is
// a change, and is copied.
TEST(CastFrame, SaysWhetherTheFrameHeldThePictureAlready) {
  constexpr std::uint32_t kStride = kWidth * 4;
  constexpr std::uint32_t kSize = kStride * kHeight;
  for (const CastLayout layout : {CastLayout::bgrx, CastLayout::bgra, CastLayout::rgbx, CastLayout::rgba}) {
    SCOPED_TRACE(static_cast<int>(layout));
    auto memory = shared_memory(layout, 0, kStride, kSize);
    // The chunk points into `memory`, so the edits below are seen by later copies without building
    // a new chunk.
    const CastChunk chunk{memory.data(), kSize, 0, kSize, kStride, false};
    const CastPicture picture{layout, kWidth, kHeight};
    CapturedFrame frame;
    ASSERT_EQ(copy_cast_frame(chunk, picture, frame), CastCopy::changed);
    const std::vector<std::uint8_t> first = frame.pixels;
    frame.still = true;
    EXPECT_EQ(copy_cast_frame(chunk, picture, frame), CastCopy::unchanged);
    EXPECT_EQ(frame.pixels, first);

    // The last byte of the last pixel: alpha in a layout with alpha, nothing in an x layout.
    const bool has_alpha = layout == CastLayout::bgra || layout == CastLayout::rgba;
    memory[kSize - 1] ^= 0x01;
    // An x layout must compare this byte as the opaque value held in the frame; comparing the raw
    // bytes would report a change for each picture sent.
    EXPECT_EQ(copy_cast_frame(chunk, picture, frame), has_alpha ? CastCopy::changed : CastCopy::unchanged);
    // Byte 20 is the first of the last pixel: blue in the bgr orders, red in the rgb ones.
    memory[kSize - 4] ^= 0x01;
    ASSERT_EQ(copy_cast_frame(chunk, picture, frame), CastCopy::changed);
    // Red moves from byte 20 of the memory to byte 22 of the frame, while blue stays at byte 20.
    const std::size_t moved = layout == CastLayout::rgbx || layout == CastLayout::rgba ? kSize - 2 : kSize - 4;
    EXPECT_EQ(frame.pixels[moved], first[moved] ^ 0x01);

    const CastChunk narrower{memory.data(), kSize, 0, kSize, kStride, false};
    // The memory is the same as before; a width of 2 instead of 3 is enough to count as a change.
    EXPECT_EQ(copy_cast_frame(narrower, {layout, kWidth - 1, kHeight}, frame), CastCopy::changed);
  }
}

}  // namespace
}  // namespace nuvik::pipewire
