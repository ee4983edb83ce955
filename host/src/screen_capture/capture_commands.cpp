/*
 * Lists capture sources and starts and stops the live capture. A start looks up its target,
 * replaces the active stop flag, lets the facility open the target, and then launches a capture
 * thread and an encode thread that share one frame slot and that flag. Stopping only sets the
 * flag; the threads see it and finish by themselves, while tokens from the state let its
 * destructor wait for them.
 */
#include "screen_capture/capture_commands.hpp"

#include <thread>

#include "mf_encoder/create_encoder.hpp"
#include "screen_capture/capture_system.hpp"
#include "screen_capture/capture_thread.hpp"
#include "screen_capture/encode_thread.hpp"
#include "screen_capture/portal_capture_facility.hpp"
#include "screen_capture/x11_capture_facility.hpp"

namespace nuvik {

namespace {

constexpr const char* kUnsupported = "此系统不支持原生屏幕捕获";
// Long enough for a capture frame wait and an encoder flush; short enough not to hold up quitting.
constexpr std::chrono::milliseconds kThreadsWaitAtExit{3000};

}  // namespace

CaptureState::~CaptureState() {
  // The flag must be set before the wait, or the threads would have no reason to finish within it.
  if (active_stop_flag_) active_stop_flag_->store(true);
  threads_.wait_idle(kThreadsWaitAtExit);
}

void CaptureState::replace_active(CaptureStopFlag flag) {
  std::lock_guard lock(mutex_);
  if (active_stop_flag_) active_stop_flag_->store(true);
  active_stop_flag_ = std::move(flag);
}

CaptureStopFlag CaptureState::take_active() {
  std::lock_guard lock(mutex_);
  // Moving the flag out leaves none behind, so a second stop finds nothing to set.
  return std::move(active_stop_flag_);
}

void stop_live_capture(CaptureState& state) {
  if (CaptureStopFlag flag = state.take_active()) flag->store(true);
}

CaptureBackend system_capture_backend(const std::filesystem::path& restore_token_file) {
  if (!is_wayland_session(environment_variable)) return {std::make_shared<X11CaptureFacility>(), create_encoder};
  PortalSettings settings;
  settings.restore_token_file = restore_token_file;
  return {std::make_shared<PortalCaptureFacility>(std::move(settings)), create_encoder};
}

Result<std::vector<CaptureSource>> list_capture_sources(CaptureFacility& facility) {
  if (!facility.supported()) return error(kUnsupported);
  auto targets = facility.enumerate();
  if (!targets) return error(targets.error());
  return capture_sources_from_targets(targets.value());
}

Result<Unit> start_screen_capture(CaptureState& state, const CaptureBackend& backend, std::string_view source_id,
                                  FrameSink send) {
  // All checks come before replace_active, so a start with an unknown source id leaves the running
  // capture alone.
  if (!backend.facility->supported()) return error(kUnsupported);
  auto targets = backend.facility->enumerate();
  if (!targets) return error(targets.error());
  std::optional<CaptureTarget> target = find_capture_target(targets.value(), source_id);
  if (!target) return error("找不到该捕获来源（可能已关闭）");

  // The running capture ends here, and so does a dialog of an earlier start still open.
  CaptureStopFlag stop = make_stop_flag();
  state.replace_active(stop);
  // The lambda limits the token to the open call; the threads below take their own.
  auto opened = [&] {
    // Quitting waits for the dialog to close, as for the capture's threads.
    const RunningThreads::Token token = state.threads().enter();
    return backend.facility->open(*target, *stop);
  }();
  if (!opened) return error(opened.error());
  // A stop can arrive just as the open succeeds, so the flag is read once more before any thread
  // starts.
  if (stop->load()) return error(kShareCancelled);

  auto slot = std::make_shared<LatestFrameSlot>();
  // The token is taken here on the starting thread, not in the new one, so there is no moment when
  // a detached thread exists uncounted. It lives as long as the closure. `opened` may hold a null
  // pointer, when the facility needs no opening step.
  std::thread([token = state.threads().enter(), facility = backend.facility, target = std::move(*target),
               opened = std::move(opened.value()), stop, slot]() mutable {
    capture_thread(std::move(facility), std::move(target), std::move(opened), std::move(stop), std::move(slot));
  }).detach();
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

}  // namespace nuvik
