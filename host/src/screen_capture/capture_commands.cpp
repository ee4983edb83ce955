#include "screen_capture/capture_commands.hpp"

#include <thread>

#include "mf_encoder/create_encoder.hpp"
#include "screen_capture/capture_thread.hpp"
#include "screen_capture/encode_thread.hpp"
#include "screen_capture/thumbnail.hpp"
#include "screen_capture/x11_capture_facility.hpp"

namespace nuvik {

namespace {

constexpr const char* kUnsupported = "此系统不支持原生屏幕捕获";
// Long enough for a capture frame wait and an encoder flush; short enough not to hold up quitting.
constexpr std::chrono::milliseconds kThreadsWaitAtExit{3000};

CaptureBackend system_backend() { return {std::make_shared<X11CaptureFacility>(), create_encoder}; }

}  // namespace

CaptureState::~CaptureState() {
  if (active_stop_flag_) active_stop_flag_->store(true);
  threads_.wait_idle(kThreadsWaitAtExit);
}

void CaptureState::replace_active(CaptureStopFlag flag) {
  std::lock_guard lock(mutex_);
  active_stop_flag_ = std::move(flag);
}

CaptureStopFlag CaptureState::take_active() {
  std::lock_guard lock(mutex_);
  return std::move(active_stop_flag_);
}

void stop_live_capture(CaptureState& state) {
  if (CaptureStopFlag flag = state.take_active()) flag->store(true);
}

Result<std::vector<CaptureSource>> list_capture_sources(CaptureFacility& facility) {
  if (!facility.supported()) return error(kUnsupported);
  auto targets = facility.enumerate();
  if (!targets) return error(targets.error());
  return capture_sources_from_targets(targets.value());
}

Result<Unit> start_screen_capture(CaptureState& state, const CaptureBackend& backend, std::string_view source_id,
                                  FrameSink send) {
  if (!backend.facility->supported()) return error(kUnsupported);
  auto targets = backend.facility->enumerate();
  if (!targets) return error(targets.error());
  std::optional<CaptureTarget> target = find_capture_target(targets.value(), source_id);
  if (!target) return error("找不到该捕获来源（可能已关闭）");

  stop_live_capture(state);
  CaptureStopFlag stop = make_stop_flag();
  state.replace_active(stop);
  auto slot = std::make_shared<LatestFrameSlot>();
  std::thread([token = state.threads().enter(), facility = backend.facility, target = std::move(*target), stop,
               slot]() mutable { capture_thread(std::move(facility), std::move(target), std::move(stop), std::move(slot)); })
      .detach();
  std::thread([token = state.threads().enter(), slot, stop, send = std::move(send),
               create = backend.create_encoder]() mutable {
    encode_thread(std::move(slot), std::move(stop), std::move(send), std::move(create));
  }).detach();
  return Unit{};
}

Unit stop_screen_capture(CaptureState& state) {
  stop_live_capture(state);
  return Unit{};
}

Result<std::vector<CaptureSource>> list_capture_sources() {
  X11CaptureFacility facility;
  return list_capture_sources(facility);
}

Result<std::string> capture_thumbnail(std::string_view source_id) {
  return capture_thumbnail_blocking(std::make_shared<X11CaptureFacility>(), source_id);
}

Result<Unit> start_screen_capture(CaptureState& state, std::string_view source_id, FrameSink send) {
  return start_screen_capture(state, system_backend(), source_id, std::move(send));
}

}  // namespace nuvik
