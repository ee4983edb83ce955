/*
 * Turns what a capture sends back into pixels, so that tests can compare colours instead of bytes.
 * H.264 access units become planar pictures through libavcodec, and JPEG data URLs become RGB
 * through TurboJPEG. Both arrive as base64 text: a caller runs base64_decode before
 * H264TestDecoder::decode, while decode_jpeg_data_url does it itself. Input that cannot be decoded
 * gives an empty result, so check for that before reading a pixel.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

namespace nuvik::testing {

// Each character adds six bits at the low end of `bits`, and a byte leaves once eight are waiting.
// For "TW", 19 and 22 give 19 * 64 + 22 = 1238 with 12 bits; 1238 >> 4 is 77, the letter M, and 4
// bits stay. Bits already used remain above, but the cast to a byte drops them. Characters outside
// the alphabet, '=' included, are skipped, and fewer than eight bits left at the end are
// discarded.
inline std::vector<std::uint8_t> base64_decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    if (c >= '0' && c <= '9') value = c - '0' + 52;
    if (c == '+') value = 62;
    if (c == '/') value = 63;
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

// A decoded picture's luma plane, with its chroma planes at half size.
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> y, u, v;

  // The planes are stored without gaps between rows, so the width is also the stride. Positions
  // are not checked against the size.
  [[nodiscard]] int luma_at(int x, int row) const { return y[static_cast<std::size_t>(row * width + x)]; }
  // Four luma pixels share one chroma sample. In a picture 320 wide, x = 80 and row = 120 read
  // index 60 * 160 + 40 = 9640.
  [[nodiscard]] int u_at(int x, int row) const { return u[static_cast<std::size_t>((row / 2) * (width / 2) + x / 2)]; }
  [[nodiscard]] int v_at(int x, int row) const { return v[static_cast<std::size_t>((row / 2) * (width / 2) + x / 2)]; }
};

// libavcodec's H.264 decoder fed one Annex-B access unit at a time, without delay.
class H264TestDecoder {
 public:
  H264TestDecoder() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    context_ = avcodec_alloc_context3(codec);
    context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Frame threading would hold pictures back by some units; one thread lets a picture come out
    // with its own unit.
    context_->thread_count = 1;
    avcodec_open2(context_, codec, nullptr);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
  }
  ~H264TestDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  H264TestDecoder(const H264TestDecoder&) = delete;
  H264TestDecoder& operator=(const H264TestDecoder&) = delete;

  // Units must come in stream order, as the decoder keeps its reference pictures between calls.
  // The buffer is taken by value because it is lengthened: libavcodec may read past the end of the
  // data, so zeroed padding follows it, and the packet's size leaves that padding out.
  std::vector<DecodedPicture> decode(std::vector<std::uint8_t> access_unit) {
    std::vector<DecodedPicture> pictures;
    access_unit.resize(access_unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    packet_->data = access_unit.data();
    packet_->size = static_cast<int>(access_unit.size() - AV_INPUT_BUFFER_PADDING_SIZE);
    if (avcodec_send_packet(context_, packet_) < 0) return pictures;
    // Takes pictures until the decoder asks for more input, so one unit may give none, one or
    // several.
    while (avcodec_receive_frame(context_, frame_) == 0) {
      DecodedPicture picture;
      picture.width = frame_->width;
      picture.height = frame_->height;
      copy_plane(picture.y, 0, picture.width, picture.height);
      copy_plane(picture.u, 1, picture.width / 2, picture.height / 2);
      copy_plane(picture.v, 2, picture.width / 2, picture.height / 2);
      pictures.push_back(std::move(picture));
    }
    return pictures;
  }

 private:
  void copy_plane(std::vector<std::uint8_t>& out, int plane, int width, int height) {
    for (int row = 0; row < height; ++row) {
      // A decoder's line can be longer than the picture is wide, for alignment. Stepping by
      // linesize and copying only `width` bytes packs the rows.
      const std::uint8_t* line = frame_->data[plane] + static_cast<std::ptrdiff_t>(row) * frame_->linesize[plane];
      out.insert(out.end(), line, line + width);
    }
  }

  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
};

// The RGB picture of a "data:image/jpeg;base64," URL; empty when it is not one.
struct DecodedJpeg {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

inline DecodedJpeg decode_jpeg_data_url(const std::string& url) {
  const std::string prefix = "data:image/jpeg;base64,";
  if (url.rfind(prefix, 0) != 0) return {};
  const auto jpeg = base64_decode(url.substr(prefix.size()));
  DecodedJpeg decoded;
  tjhandle handle = tjInitDecompress();
  int subsampling = 0;
  int colourspace = 0;
  // The subsampling and colour space are required outputs of the call and are not used further.
  if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &decoded.width, &decoded.height, &subsampling,
                          &colourspace) != 0) {
    tjDestroy(handle);
    return {};
  }
  decoded.rgb.resize(std::size_t(decoded.width) * decoded.height * 3);
  // A pitch of 0 means rows packed at width * 3 bytes, which is how the buffer was sized.
  if (tjDecompress2(handle, jpeg.data(), jpeg.size(), decoded.rgb.data(), decoded.width, 0, decoded.height, TJPF_RGB,
                    0) != 0) {
    // Clears the size along with the pixels, so a failed decode looks the same as a URL of another
    // kind.
    decoded = {};
  }
  tjDestroy(handle);
  return decoded;
}

}  // namespace nuvik::testing
