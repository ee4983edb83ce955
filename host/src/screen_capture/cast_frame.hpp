#pragma once

#include <cstdint>

#include "screen_capture/captured_frame.hpp"

namespace nuvik::pipewire {

// The 4-byte pixel layouts a screen cast is asked for, named by their bytes in memory.
// In the x layouts the fourth byte means nothing.
enum class CastLayout { bgrx, bgra, rgbx, rgba };

// The picture the stream's format was settled on.
struct CastPicture {
  CastLayout layout = CastLayout::bgrx;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The first data plane of one buffer as the producer filled it. `data` is the whole mapped
// memory of `max_size` bytes; the picture's first row starts `offset` bytes in (taken modulo
// `max_size`), each next row `stride` bytes on, and `size` bytes from `offset` are valid.
struct CastChunk {
  const std::uint8_t* data = nullptr;
  std::uint32_t max_size = 0;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::int32_t stride = 0;  // 0: rows of width * 4
  bool corrupted = false;
};

enum class CastCopy {
  // No picture to copy: a corrupted or empty chunk, or one too short for the picture or lying
  // outside its memory. The frame is left as it was.
  none,
  // The frame held this very picture already.
  unchanged,
  changed,
};

// Copies the chunk's picture into `frame` as blue, green, red, alpha rows of width * 4 bytes,
// opaque where the layout has no alpha, writing into the frame's own memory, and says whether
// the frame held another picture before. Desktops send a picture again that has not changed (a
// compositor redraws an output several times for one change of a window).
CastCopy copy_cast_frame(const CastChunk& chunk, const CastPicture& picture, CapturedFrame& frame);

}  // namespace nuvik::pipewire
