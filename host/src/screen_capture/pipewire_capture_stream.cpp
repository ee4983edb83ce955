#include "screen_capture/pipewire_capture_stream.hpp"

#include <spa/buffer/buffer.h>
#include <spa/utils/result.h>
#include <spa/utils/string.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "screen_capture/cast_frame.hpp"
#include "screen_capture/cast_params.hpp"
#include "screen_capture/grab_pacing.hpp"
#include "screen_capture/pipewire_handles.hpp"
#include "screen_capture/pipewire_methods.hpp"

namespace nuvik::pipewire {

namespace {

using Clock = GrabClock;

// The longest wait on the loop before the cancel flag and the session are looked at again.
constexpr std::chrono::milliseconds kWaitSlice{100};

// The cast's frames come only when the screen changes, often several of the same picture for
// one change. The newest is copied out of its buffer at once, so the producer has the buffer
// back before the frame goes on; a new picture is handed out at the pace of X11 grabs, and when
// the screen stays still the last picture is handed out again, marked still, as often as X11
// grabs a still picture.
class CastStream final : public CaptureStream {
 public:
  CastStream(CastRemote remote, const CaptureSettings& settings)
      : session_(std::move(remote.session)),
        session_closed_(std::move(remote.session_closed)),
        node_id_(remote.node_id),
        interval_(std::chrono::microseconds(1'000'000 / std::max<std::uint32_t>(1, settings.frames_per_second))),
        fd_(remote.fd) {}
  CastStream(const CastStream&) = delete;
  CastStream& operator=(const CastStream&) = delete;
  ~CastStream() override = default;

  Result<Unit> connect(std::uint32_t frames_per_second) {
    loop_ = make_entered_loop();
    if (!loop_) return error("pw_loop_new failed");
    context_.reset(pw_context_new(loop_.get(), nullptr, 0));
    if (!context_) return error("pw_context_new failed");
    // The library closes the socket with the connection, and when connecting fails.
    core_.object.reset(pw_context_connect_fd(context_.get(), fd_.release(), nullptr, 0));
    if (!core_.object) return error("pw_context_connect_fd failed");
    add_core_listener(core_.get(), &core_.listener, &kCoreEvents, this);
    registry_.object.reset(pw_core_get_registry(core_.get(), PW_VERSION_REGISTRY, 0));
    if (!registry_.object) return error("pw_core_get_registry failed");
    add_registry_listener(registry_.get(), &registry_.listener, &kRegistryEvents, this);
    registry_sync_ = sync_core(core_.get());

    stream_.object.reset(pw_stream_new(core_.get(), "nuvik-screen-cast",
                                       pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                         PW_KEY_MEDIA_ROLE, "Screen", nullptr)));
    if (!stream_.object) return error("pw_stream_new failed");
    pw_stream_add_listener(stream_.get(), &stream_.listener, &kStreamEvents, this);
    std::array<std::uint8_t, 1024> memory{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(memory.data(), memory.size());
    std::array<const spa_pod*, 1> params{cast_format_param(builder, frames_per_second)};
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
    const int connected =
        pw_stream_connect(stream_.get(), PW_DIRECTION_INPUT, node_id_, flags, params.data(), params.size());
    if (connected < 0) return error(std::string("pw_stream_connect failed: ") + spa_strerror(connected));
    return Unit{};
  }

  void start() override { next_frame_at_ = Clock::now(); }

  Result<DeliveredFrame> next_frame(const std::atomic<bool>& cancel) override {
    while (true) {
      if (ended_) return error(*ended_);
      if (cancel.load()) return error("capture cancelled");
      if (session_closed_ && session_closed_->load()) return error("screen cast session closed");
      const auto now = Clock::now();
      const auto still_due = std::max(next_frame_at_, delivered_at_ + kStillRefresh);
      if (has_picture_ && now >= (fresh_ ? next_frame_at_ : still_due)) return deliver(now);
      auto wake = now + kWaitSlice;
      if (has_picture_) wake = std::min(wake, fresh_ ? next_frame_at_ : still_due);
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
      const int dispatched = pw_loop_iterate(loop_.get(), static_cast<int>(std::max<decltype(wait)>(0, wait)));
      if (dispatched < 0 && dispatched != -EINTR) {
        return error(std::string("pw_loop_iterate failed: ") + spa_strerror(dispatched));
      }
    }
  }

  void reuse(std::vector<std::uint8_t> pixels) override { spare_ = std::move(pixels); }

  void stop() override {
    if (stream_.object) pw_stream_disconnect(stream_.get());
  }

 private:
  DeliveredFrame deliver(Clock::time_point now) {
    const bool changed = fresh_;
    next_frame_at_ = next_grab_allowed(next_frame_at_, now, interval_, changed);
    delivered_at_ = now;
    fresh_ = false;
    DeliveredFrame delivered;
    delivered.format = FramePixelFormat::bgra8;
    delivered.frame.width = latest_.width;
    delivered.frame.height = latest_.height;
    delivered.frame.still = !changed;
    delivered.frame.pixels = std::move(spare_);
    delivered.frame.pixels.assign(latest_.pixels.begin(), latest_.pixels.end());
    return delivered;
  }

  void end(std::string reason) {
    if (!ended_) ended_ = std::move(reason);
  }

  static CastStream& self(void* data) { return *static_cast<CastStream*>(data); }

  // The registry has announced everything there is by now: a node not among it never comes.
  static void on_core_done(void* data, std::uint32_t id, int seq) {
    CastStream& stream = self(data);
    if (id != PW_ID_CORE || seq != stream.registry_sync_ || stream.node_seen_) return;
    stream.end("screen cast node not found");
  }

  // The connection's own errors end it, a socket the portal closed among them.
  static void on_core_error(void* data, std::uint32_t id, int /*seq*/, int res, const char* message) {
    if (id != PW_ID_CORE && res != -EPIPE) return;
    self(data).end(std::string("PipeWire connection failed: ") + (message != nullptr ? message : spa_strerror(res)));
  }

  static void on_global(void* data, std::uint32_t id, std::uint32_t /*permissions*/, const char* type,
                        std::uint32_t /*version*/, const spa_dict* /*props*/) {
    CastStream& stream = self(data);
    if (id == stream.node_id_ && spa_streq(type, PW_TYPE_INTERFACE_Node)) stream.node_seen_ = true;
  }

  static void on_global_remove(void* data, std::uint32_t id) {
    CastStream& stream = self(data);
    if (id == stream.node_id_) stream.end("screen cast node removed");
  }

  static void on_state_changed(void* data, pw_stream_state /*old*/, pw_stream_state state, const char* message) {
    if (state == PW_STREAM_STATE_ERROR) {
      self(data).end(std::string("PipeWire stream failed: ") + (message != nullptr ? message : "no reason given"));
    } else if (state == PW_STREAM_STATE_UNCONNECTED) {
      self(data).end("PipeWire stream disconnected");
    }
  }

  // A new format is a new picture size or layout: the frames after it have it.
  static void on_param_changed(void* data, std::uint32_t id, const spa_pod* param) {
    if (id != SPA_PARAM_Format) return;
    CastStream& stream = self(data);
    stream.picture_ = cast_picture(param);
    if (!stream.picture_) return;
    std::array<std::uint8_t, 256> memory{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(memory.data(), memory.size());
    std::array<const spa_pod*, 1> params{cast_buffers_param(builder)};
    pw_stream_update_params(stream.stream_.get(), params.data(), params.size());
  }

  // Only the newest of the buffers waiting is read; every buffer goes back at once.
  static void on_process(void* data) {
    CastStream& stream = self(data);
    pw_stream* pw = stream.stream_.get();
    pw_buffer* newest = nullptr;
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(pw)) {
      if (newest != nullptr) pw_stream_queue_buffer(pw, newest);
      newest = buffer;
    }
    if (newest == nullptr) return;
    const spa_buffer& buffer = *newest->buffer;
    if (stream.picture_ && buffer.n_datas > 0 && buffer.datas[0].chunk != nullptr) {
      const spa_data& plane = buffer.datas[0];
      const CastChunk chunk{static_cast<const std::uint8_t*>(plane.data), plane.maxsize, plane.chunk->offset,
                            plane.chunk->size, plane.chunk->stride,
                            (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0};
      // A picture sent again is no change: the still refreshes carry it, as on X11.
      if (copy_cast_frame(chunk, *stream.picture_, stream.latest_) == CastCopy::changed) {
        stream.has_picture_ = true;
        stream.fresh_ = true;
      }
    }
    pw_stream_queue_buffer(pw, newest);
  }

  static const pw_core_events kCoreEvents;
  static const pw_registry_events kRegistryEvents;
  static const pw_stream_events kStreamEvents;

  // Torn down in reverse order: the stream before the connection it runs on, the connection
  // (which closes the socket) before its context and loop, the library after all of them and
  // the session last of all.
  std::shared_ptr<void> session_;
  LibraryUse library_;
  std::shared_ptr<const std::atomic<bool>> session_closed_;
  std::uint32_t node_id_;
  Clock::duration interval_;
  UniqueFd fd_;
  LoopPtr loop_;
  ContextPtr context_;
  Listened<CorePtr> core_;
  Listened<RegistryPtr> registry_;
  Listened<StreamPtr> stream_;

  int registry_sync_ = 0;
  bool node_seen_ = false;
  std::optional<std::string> ended_;
  std::optional<CastPicture> picture_;
  // The newest picture, kept to be handed out again while the screen stays still.
  CapturedFrame latest_;
  bool has_picture_ = false;
  bool fresh_ = false;  // `latest_` has not been handed out yet
  Clock::time_point next_frame_at_{};
  Clock::time_point delivered_at_{};
  std::vector<std::uint8_t> spare_;
};

const pw_core_events CastStream::kCoreEvents = [] {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.done = on_core_done;
  events.error = on_core_error;
  return events;
}();

const pw_registry_events CastStream::kRegistryEvents = [] {
  pw_registry_events events{};
  events.version = PW_VERSION_REGISTRY_EVENTS;
  events.global = on_global;
  events.global_remove = on_global_remove;
  return events;
}();

const pw_stream_events CastStream::kStreamEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = on_state_changed;
  events.param_changed = on_param_changed;
  events.process = on_process;
  return events;
}();

}  // namespace

Result<std::unique_ptr<CaptureStream>> build_cast_stream(CastRemote remote, const CaptureSettings& settings) {
  if (remote.fd < 0) return error("no PipeWire remote");
  auto stream = std::make_unique<CastStream>(std::move(remote), settings);
  if (auto connected = stream->connect(settings.frames_per_second); !connected) return error(connected.error());
  return std::unique_ptr<CaptureStream>(std::move(stream));
}

}  // namespace nuvik::pipewire
