/*
 * Encodes NV12 pictures to H.264 on a VA-API device, calling libav through a function table. The
 * factory builds the device, the surface pool and the codec context in that order, then hands the
 * device and the context to the encoder object. Each encode_frame call uploads one picture to a
 * pool surface, sends it to the codec and drains the packets that are ready. Errors inside travel
 * as Result values up to encode_frame, which logs them and returns no packets.
 */
#include "mf_encoder/vaapi_encoder.hpp"

#include <array>
#include <cstdio>
#include <string>

#include "mf_encoder/libav.hpp"
#include "mf_encoder/nal_scan.hpp"

namespace nuvik {

namespace {

// The array starts zeroed, so the text is terminated whatever strerror writes. The number follows
// in brackets, as in "Cannot allocate memory (-12)".
std::string av_error_text(const Libav& av, int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av.strerror(code, text.data(), text.size());
  return std::string(text.data()) + " (" + std::to_string(code) + ")";
}

// libav's free functions take the address of a pointer, and the by-value parameter supplies one.
// Each deleter keeps a pointer to the function table, so the table must outlive every object freed
// through it.
struct CodecContextDeleter {
  const Libav* av;
  void operator()(AVCodecContext* context) const { av->free_context(&context); }
};
struct BufferRefDeleter {
  const Libav* av;
  void operator()(AVBufferRef* buffer) const { av->buffer_unref(&buffer); }
};
struct FrameDeleter {
  const Libav* av;
  void operator()(AVFrame* frame) const { av->frame_free(&frame); }
};
struct PacketDeleter {
  const Libav* av;
  void operator()(AVPacket* packet) const { av->packet_free(&packet); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using BufferRefPtr = std::unique_ptr<AVBufferRef, BufferRefDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

class VaapiH264Encoder final : public HardwareH264Encoder {
 public:
  VaapiH264Encoder(const Libav& av, BufferRefPtr device, CodecContextPtr context, HardwareEncoderConfig config)
      : av_(av), device_(std::move(device)), context_(std::move(context)), config_(config) {
    // Without a global header the parameter sets travel in-band; extradata, when the
    // encoder gives it, is the stored sequence header.
    if (context_->extradata != nullptr && context_->extradata_size > 0) {
      sequence_header_.assign(context_->extradata, context_->extradata + context_->extradata_size);
    }
  }

  std::vector<EncodedPacket> encode_frame(std::span<const std::uint8_t> nv12, std::int64_t sample_time,
                                          std::int64_t sample_duration) override {
    // Packets collected before an error are dropped with the vector. An empty result therefore
    // means either that the encoder has nothing ready yet or that this frame failed.
    std::vector<EncodedPacket> packets;
    if (auto fed = feed(nv12, sample_time, sample_duration, packets); !fed) {
      std::fprintf(stderr, "[mf] 编码 pump 出错：%s\n", fed.error().c_str());
      return {};
    }
    return packets;
  }

 private:
  Result<Unit> feed(std::span<const std::uint8_t> nv12, std::int64_t sample_time, std::int64_t sample_duration,
                    std::vector<EncodedPacket>& packets) {
    const int width = static_cast<int>(config_.width);
    const int height = static_cast<int>(config_.height);
    // NV12 takes 12 bits a pixel: 1920x1080 needs 3,110,400 bytes. The check comes before any
    // plane pointer is formed, because the transfer reads that much from the span.
    if (nv12.size() < std::size_t{config_.width} * config_.height * 3 / 2) return error("NV12 帧长度不足");

    FramePtr source(av_.frame_alloc(), FrameDeleter{&av_});
    FramePtr surface(av_.frame_alloc(), FrameDeleter{&av_});
    if (!source || !surface) return error(av_error_text(av_, AVERROR(ENOMEM)));
    source->format = AV_PIX_FMT_NV12;
    source->width = width;
    source->height = height;
    // The planes are read in place; the transfer copies them to the device surface.
    source->data[0] = const_cast<std::uint8_t*>(nv12.data());
    // The interleaved chroma plane follows the luma directly, at byte 2,073,600 for 1920x1080. It
    // has half the rows but the same bytes per row, hence the equal line sizes below, which also
    // mean that the input must have no row padding.
    source->data[1] = const_cast<std::uint8_t*>(nv12.data() + std::size_t{config_.width} * config_.height);
    source->linesize[0] = width;
    source->linesize[1] = width;
    // Takes a free surface from the pool attached to the codec context. This must precede the
    // transfer, which needs a destination already backed by device memory.
    if (int code = av_.hwframe_get_buffer(context_->hw_frames_ctx, surface.get(), 0); code < 0) {
      return error(av_error_text(av_, code));
    }
    if (int code = av_.hwframe_transfer_data(surface.get(), source.get(), 0); code < 0) {
      return error(av_error_text(av_, code));
    }
    // The timing goes on the surface, as that is the frame the codec receives; the source frame
    // only describes the caller's memory.
    surface->pts = sample_time;
    surface->pkt_duration = sample_duration;
    if (int code = av_.send_frame(context_.get(), surface.get()); code < 0) return error(av_error_text(av_, code));

    PacketPtr packet(av_.packet_alloc(), PacketDeleter{&av_});
    if (!packet) return error(av_error_text(av_, AVERROR(ENOMEM)));
    // One frame in may give no packet, one or several, so the loop reads until the codec asks for
    // more input (EAGAIN) or has ended. Neither of those is an error.
    while (true) {
      const int code = av_.receive_packet(context_.get(), packet.get());
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) break;
      if (code < 0) return error(av_error_text(av_, code));
      packets.push_back(to_encoded_packet(*packet));
      // The bytes have been copied into the result by now, so the buffer can go and the same
      // AVPacket serves the next round.
      av_.packet_unref(packet.get());
    }
    return Unit{};
  }

  EncodedPacket to_encoded_packet(const AVPacket& packet) const {
    EncodedPacket result;
    result.time = packet.pts == AV_NOPTS_VALUE ? 0 : packet.pts;
    const std::span<const std::uint8_t> bytes(packet.data, static_cast<std::size_t>(packet.size));
    const NalTypesPresent types = scan_annexb_nal_types(bytes);
    // A decoder can only start at an IDR picture if it has the parameter sets. When the packet
    // brings no SPS, the stored header goes in front: a 30-byte header and a 5,000-byte picture
    // give 5,030 bytes. An IDR that carries its own SPS passes unchanged and still counts as a
    // keyframe.
    if (types.idr && !types.sps && !sequence_header_.empty()) {
      result.bytes = sequence_header_;
      result.keyframe = true;
    } else {
      result.keyframe = types.idr;
    }
    result.bytes.insert(result.bytes.end(), bytes.begin(), bytes.end());
    return result;
  }

  const Libav& av_;
  // Declared before context_, so it is destroyed after it: the codec context goes first, then this
  // device reference.
  BufferRefPtr device_;
  CodecContextPtr context_;
  HardwareEncoderConfig config_;
  std::vector<std::uint8_t> sequence_header_;
};

}  // namespace

// Every early return releases what was built so far through the owning pointers.
Result<std::unique_ptr<HardwareH264Encoder>> create_vaapi_encoder(HardwareEncoderConfig config) {
  auto loaded = libav();
  if (!loaded) return error(loaded.error());
  const Libav& av = *loaded.value();
  AVBufferRef* device_ref = nullptr;
  if (int code = av.hwdevice_ctx_create(&device_ref, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0); code < 0) {
    return error("没有 VA-API 设备: " + av_error_text(av, code));
  }
  BufferRefPtr device(device_ref, BufferRefDeleter{&av});

  const AVCodec* codec = av.find_encoder_by_name("h264_vaapi");
  if (codec == nullptr) return error("没有 h264_vaapi 编码器");
  CodecContextPtr context(av.alloc_context3(codec), CodecContextDeleter{&av});
  if (!context) return error(av_error_text(av, AVERROR(ENOMEM)));

  BufferRefPtr frames(av.hwframe_ctx_alloc(device.get()), BufferRefDeleter{&av});
  if (!frames) return error(av_error_text(av, AVERROR(ENOMEM)));
  auto* frames_context = reinterpret_cast<AVHWFramesContext*>(frames->data);
  // The surfaces live in device memory (format) and hold NV12 pixels (sw_format), matching what
  // feed() uploads. These fields must be set before hwframe_ctx_init, which creates the pool from
  // them.
  frames_context->format = AV_PIX_FMT_VAAPI;
  frames_context->sw_format = AV_PIX_FMT_NV12;
  frames_context->width = static_cast<int>(config.width);
  frames_context->height = static_cast<int>(config.height);
  frames_context->initial_pool_size = 4;
  if (int code = av.hwframe_ctx_init(frames.get()); code < 0) return error(av_error_text(av, code));

  context->width = static_cast<int>(config.width);
  context->height = static_cast<int>(config.height);
  context->bit_rate = config.bitrate;
  // One tick is 100 ns, so sample times in that unit pass through unscaled: 10,000,000 ticks make
  // one second.
  context->time_base = AVRational{1, 10'000'000};
  context->framerate = AVRational{30, 1};
  context->sample_aspect_ratio = AVRational{1, 1};
  context->pix_fmt = AV_PIX_FMT_VAAPI;
  context->field_order = AV_FIELD_PROGRESSIVE;
  context->profile = FF_PROFILE_H264_CONSTRAINED_BASELINE;
  // Without B-frames no picture waits for a later one, and packets come out in input order.
  context->max_b_frames = 0;
  context->flags |= AV_CODEC_FLAG_LOW_DELAY;
  // The context gets its own reference, so the pool survives when the local one is released on
  // return. It must be in place before open2, because the encoder takes its input surfaces'
  // description from it.
  context->hw_frames_ctx = av.buffer_ref(frames.get());
  if (int code = av.open2(context.get(), codec, nullptr); code < 0) return error(av_error_text(av, code));

  return std::unique_ptr<HardwareH264Encoder>(
      std::make_unique<VaapiH264Encoder>(av, std::move(device), std::move(context), config));
}

}  // namespace nuvik
