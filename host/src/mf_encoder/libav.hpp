#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/hwcontext.h>
}

#include "framework/result.hpp"

namespace nuvik {

// The libavcodec and libavutil calls of the hardware encoder. The libraries (with the
// dozens of codec libraries they pull in) are loaded on the first call of `libav`, when a
// share first asks for an encoder, and stay loaded: linked with the executable, they
// would be loaded and relocated on every start.
struct Libav {
  decltype(&::av_strerror) strerror;
  decltype(&::av_buffer_ref) buffer_ref;
  decltype(&::av_buffer_unref) buffer_unref;
  decltype(&::av_frame_alloc) frame_alloc;
  decltype(&::av_frame_free) frame_free;
  decltype(&::av_packet_alloc) packet_alloc;
  decltype(&::av_packet_free) packet_free;
  decltype(&::av_packet_unref) packet_unref;
  decltype(&::av_hwdevice_ctx_create) hwdevice_ctx_create;
  decltype(&::av_hwframe_ctx_alloc) hwframe_ctx_alloc;
  decltype(&::av_hwframe_ctx_init) hwframe_ctx_init;
  decltype(&::av_hwframe_get_buffer) hwframe_get_buffer;
  decltype(&::av_hwframe_transfer_data) hwframe_transfer_data;
  decltype(&::avcodec_find_encoder_by_name) find_encoder_by_name;
  decltype(&::avcodec_alloc_context3) alloc_context3;
  decltype(&::avcodec_free_context) free_context;
  decltype(&::avcodec_open2) open2;
  decltype(&::avcodec_send_frame) send_frame;
  decltype(&::avcodec_receive_packet) receive_packet;
};

// The loaded calls, or why the libraries (of the major versions built against) or one of
// the calls could not be loaded. Thread-safe; the libraries are loaded once.
Result<const Libav*> libav();

}  // namespace nuvik
