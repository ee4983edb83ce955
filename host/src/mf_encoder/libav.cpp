/*
 * Loads libavutil and libavcodec at run time and fills a table of function pointers from them. The
 * first failure is kept as text and turns the remaining lookups into no-ops, so load() runs
 * straight through and libav() tests that text once at the end.
 */
#include "mf_encoder/libav.hpp"

#include <dlfcn.h>

#include <string>

namespace nuvik {
namespace {

// dlerror describes the latest failure, so its text is copied at once, and only if no earlier
// failure is recorded.
void* open_library(const char* soname, std::string& failure) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr && failure.empty()) failure = std::string("无法加载 ") + soname + ": " + dlerror();
  return handle;
}

// Call is deduced from the table field, so the symbol is cast to the signature declared in the
// libav headers.
template <class Call>
void resolve(void* library, const char* name, Call& call, std::string& failure) {
  if (library == nullptr || !failure.empty()) return;
  call = reinterpret_cast<Call>(dlsym(library, name));
  if (call == nullptr) failure = std::string("libav 缺少 ") + name;
}

struct Loaded {
  Libav calls{};
  std::string failure;
};

Loaded load() {
  Loaded loaded;
  std::string& failure = loaded.failure;
  Libav& av = loaded.calls;
  // Adjacent literals join into one name: a major version of 59 would give "libavutil.so.59".
  void* util = open_library("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), failure);
  void* codec = open_library("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), failure);
  resolve(util, "av_strerror", av.strerror, failure);
  resolve(util, "av_buffer_ref", av.buffer_ref, failure);
  resolve(util, "av_buffer_unref", av.buffer_unref, failure);
  resolve(util, "av_frame_alloc", av.frame_alloc, failure);
  resolve(util, "av_frame_free", av.frame_free, failure);
  resolve(util, "av_hwdevice_ctx_create", av.hwdevice_ctx_create, failure);
  resolve(util, "av_hwframe_ctx_alloc", av.hwframe_ctx_alloc, failure);
  resolve(util, "av_hwframe_ctx_init", av.hwframe_ctx_init, failure);
  resolve(util, "av_hwframe_get_buffer", av.hwframe_get_buffer, failure);
  resolve(util, "av_hwframe_transfer_data", av.hwframe_transfer_data, failure);
  resolve(codec, "av_packet_alloc", av.packet_alloc, failure);
  resolve(codec, "av_packet_free", av.packet_free, failure);
  resolve(codec, "av_packet_unref", av.packet_unref, failure);
  resolve(codec, "avcodec_find_encoder_by_name", av.find_encoder_by_name, failure);
  resolve(codec, "avcodec_alloc_context3", av.alloc_context3, failure);
  resolve(codec, "avcodec_free_context", av.free_context, failure);
  resolve(codec, "avcodec_open2", av.open2, failure);
  resolve(codec, "avcodec_send_frame", av.send_frame, failure);
  resolve(codec, "avcodec_receive_packet", av.receive_packet, failure);
  return loaded;
}

}  // namespace

Result<const Libav*> libav() {
  // Initialised once, even with concurrent callers; a failure is kept too, so later calls repeat
  // it without retrying.
  static const Loaded loaded = load();
  if (!loaded.failure.empty()) return error(loaded.failure);
  return &loaded.calls;
}

}  // namespace nuvik
