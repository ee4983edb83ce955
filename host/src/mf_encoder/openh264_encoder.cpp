#include "mf_encoder/openh264_encoder.hpp"

#include <wels/codec_api.h>

#include <algorithm>

#include "mf_encoder/i420.hpp"

namespace nuvik {

namespace {

std::string call_failed(const char* call, int code) { return std::string(call) + " 返回 " + std::to_string(code); }

// The library encodes each slice on a thread of its own and cuts its thread count down to the
// number of slices, so a picture in its default single slice is encoded on one thread however
// many it is given. Past four bands a 720-line screen got slower again: every band waits on
// the analysis of the whole picture, which runs on one thread.
constexpr std::uint16_t kMaxSlices = 4;

class OpenH264Encoder final : public SoftwareH264Encoder {
 public:
  OpenH264Encoder(ISVCEncoder* encoder, SoftwareEncoderConfig config) : encoder_(encoder), config_(config) {}
  ~OpenH264Encoder() override {
    if (initialised_) encoder_->Uninitialize();
    WelsDestroySVCEncoder(encoder_);
  }
  OpenH264Encoder(const OpenH264Encoder&) = delete;
  OpenH264Encoder& operator=(const OpenH264Encoder&) = delete;

  void force_intra_frame() override { static_cast<void>(encoder_->ForceIntraFrame(true)); }

  Result<SoftwareEncodedFrame> encode(std::uint32_t width, std::uint32_t height,
                                      std::span<const std::uint8_t> bgra) override {
    // Converted first, so a frame that does not match its size never sizes the encoder.
    if (auto converted = bgra_to_i420(width, height, bgra, conversion_pool_, i420_); !converted) {
      return error(converted.error());
    }
    if (!initialised_) {
      if (auto initialised = initialise(width, height); !initialised) return error(initialised.error());
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    SSourcePicture picture{};
    picture.iColorFormat = videoFormatI420;
    picture.iPicWidth = w;
    picture.iPicHeight = h;
    picture.iStride[0] = w;
    picture.iStride[1] = w / 2;
    picture.iStride[2] = w / 2;
    picture.pData[0] = i420_.data();
    picture.pData[1] = i420_.data() + std::size_t{width} * height;
    picture.pData[2] = picture.pData[1] + std::size_t{width / 2} * (height / 2);
    picture.uiTimeStamp = 0;

    SFrameBSInfo info{};
    if (const int code = encoder_->EncodeFrame(&picture, &info); code != 0) return error(call_failed("EncodeFrame", code));

    SoftwareEncodedFrame frame;
    frame.keyframe = info.eFrameType == videoFrameTypeIDR || info.eFrameType == videoFrameTypeI;
    for (int layer = 0; layer < info.iLayerNum; ++layer) {
      const SLayerBSInfo& layer_info = info.sLayerInfo[layer];
      std::size_t layer_size = 0;
      for (int nal = 0; nal < layer_info.iNalCount; ++nal) {
        layer_size += static_cast<std::size_t>(layer_info.pNalLengthInByte[nal]);
      }
      frame.bytes.insert(frame.bytes.end(), layer_info.pBsBuf, layer_info.pBsBuf + layer_size);
    }
    return frame;
  }

 private:
  Result<Unit> initialise(std::uint32_t width, std::uint32_t height) {
    if (auto refusal = openh264_size_refusal(width, height); !refusal.empty()) return error(std::move(refusal));
    // Quiet before InitializeExt too: the library reports its parameter checks while
    // initialising, at its default level, on standard error.
    int trace_level = WELS_LOG_QUIET;
    encoder_->SetOption(ENCODER_OPTION_TRACE_LEVEL, &trace_level);

    SEncParamExt params{};
    encoder_->GetDefaultParams(&params);
    params.iUsageType = SCREEN_CONTENT_REAL_TIME;
    params.iPicWidth = static_cast<int>(width);
    params.iPicHeight = static_cast<int>(height);
    params.iTargetBitrate = static_cast<int>(config_.bitrate);
    params.iRCMode = RC_BITRATE_MODE;
    params.fMaxFrameRate = 30.0F;
    params.eSpsPpsIdStrategy = CONSTANT_ID;
    params.bEnableFrameSkip = true;
    params.iMultipleThreadIdc = config_.threads;
    params.bEnableDenoise = false;
    SSliceArgument& slices = params.sSpatialLayers[0].sSliceArgument;
    slices.uiSliceMode = SM_FIXEDSLCNUM_SLICE;
    slices.uiSliceNum = std::clamp<std::uint16_t>(config_.threads, 1, kMaxSlices);
    if (const int code = encoder_->InitializeExt(&params); code != 0) return error(call_failed("InitializeExt", code));
    initialised_ = true;
    if (const int code = encoder_->SetOption(ENCODER_OPTION_TRACE_LEVEL, &trace_level); code != 0) {
      return fail_initialisation(call_failed("SetOption(TRACE_LEVEL)", code));
    }
    int format = videoFormatI420;
    if (const int code = encoder_->SetOption(ENCODER_OPTION_DATAFORMAT, &format); code != 0) {
      return fail_initialisation(call_failed("SetOption(DATAFORMAT)", code));
    }
    return Unit{};
  }

  // A failed step leaves the encoder uninitialised, so the next frame starts afresh.
  Result<Unit> fail_initialisation(std::string message) {
    encoder_->Uninitialize();
    initialised_ = false;
    return error(std::move(message));
  }

  ISVCEncoder* encoder_;
  SoftwareEncoderConfig config_;
  bool initialised_ = false;
  // One worker: the encoder runs threads of its own, and the conversion of a 1280 x 720
  // frame takes well under half a millisecond on one.
  RowWorkerPool conversion_pool_{1};
  std::vector<std::uint8_t> i420_;
};

}  // namespace

std::string openh264_size_refusal(std::uint32_t width, std::uint32_t height) {
  if (std::max(width, height) > 3840 || std::min(width, height) > 2160) {
    return "Encoder max resolution 3840x2160 horizontal or 2160x3840 vertical";
  }
  return {};
}

Result<std::unique_ptr<SoftwareH264Encoder>> create_openh264_encoder(SoftwareEncoderConfig config) {
  ISVCEncoder* encoder = nullptr;
  if (const int code = WelsCreateSVCEncoder(&encoder); code != 0 || encoder == nullptr) {
    return error(call_failed("WelsCreateSVCEncoder", code));
  }
  return std::unique_ptr<SoftwareH264Encoder>(std::make_unique<OpenH264Encoder>(encoder, config));
}

}  // namespace nuvik
