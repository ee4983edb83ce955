#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"
#include "mf_encoder/h264_encoder.hpp"
#include "screen_capture/capture_facility.hpp"
#include "screen_capture/capture_sources.hpp"
#include "screen_capture/frame_message.hpp"
#include "screen_capture/latest_frame_slot.hpp"
#include "screen_capture/running_threads.hpp"

namespace nuvik {

// The application's one piece of capture state: the stop flag of the live capture that
// was started last, and the live captures' threads still running. The mutex guards only
// moves of the flag. Going away, it stops the live capture and waits (briefly) for its
// threads, so none of them is still closing its display while the process exits.
class CaptureState {
 public:
  CaptureState() = default;
  CaptureState(const CaptureState&) = delete;
  CaptureState& operator=(const CaptureState&) = delete;
  ~CaptureState();

  // Makes `flag` the active one and sets the one it replaces, in one step: of two starts at
  // once, the one that comes second stops the first.
  void replace_active(CaptureStopFlag flag);
  CaptureStopFlag take_active();
  RunningThreads& threads() { return threads_; }

 private:
  std::mutex mutex_;
  CaptureStopFlag active_stop_flag_;
  RunningThreads threads_;
};

// Takes the active flag out of the state and sets it; nothing waits for the threads.
void stop_live_capture(CaptureState& state);

// What a live capture runs on: the capture facility and the encoder selection.
struct CaptureBackend {
  std::shared_ptr<CaptureFacility> facility;
  EncoderFactory create_encoder;
};

// The system's capture: the desktop portal on a Wayland session, else X11 (capture_system.hpp);
// the hardware encoder when there is one, else OpenH264. The portal keeps the user's choices
// in `restore_token_file`.
CaptureBackend system_capture_backend(const std::filesystem::path& restore_token_file);

// The capture commands on a backend, as the dispatcher calls them.
Result<std::vector<CaptureSource>> list_capture_sources(CaptureFacility& facility);
// Blocks while the facility opens the target (the desktop's dialog waits on the user); a stop or
// another start meanwhile ends that wait, and this start answers kShareCancelled.
Result<Unit> start_screen_capture(CaptureState& state, const CaptureBackend& backend, std::string_view source_id,
                                  FrameSink send);
Unit stop_screen_capture(CaptureState& state);

}  // namespace nuvik
