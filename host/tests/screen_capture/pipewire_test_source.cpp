/*
 * Plays the part of a desktop casting its screen: a PipeWire output stream that offers one format,
 * links itself to a video input and sends a single-colour picture on a timer. Registry and stream
 * events arrive on the thread loop and fill in node_id_, ports_ and video_inputs_;
 * link_when_possible() acts once these suffice. Each tick triggers the stream, which leads to
 * on_process() and fill(). The public methods run on the test's thread and take the loop's lock
 * before touching this shared state.
 */
#include "pipewire_test_source.hpp"

#include <spa/buffer/buffer.h>
#include <spa/param/buffers.h>
#include <spa/param/video/format-utils.h>
#include <spa/utils/string.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "screen_capture/pipewire_methods.hpp"

namespace nuvik::testing {

namespace {

// What the bytes of the memory around the picture hold.
constexpr std::uint8_t kFiller = 0xEE;

// The memory of a pod that is used at once.
struct PodMemory {
  // `builder` points into `bytes`, so `bytes` has to be declared first, and a copied PodMemory
  // would still build into the original's memory.
  std::array<std::uint8_t, 1024> bytes{};
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
};

// Holds the loop's lock for a scope. Loop callbacks run with the lock held, so state guarded by
// this cannot change under them.
class Locked {
 public:
  explicit Locked(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
  ~Locked() { pw_thread_loop_unlock(loop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pw_thread_loop* loop_;
};

// Bytes from one row to the next, at four bytes a pixel: width 64 with 16 bytes of padding gives
// 64 * 4 + 16 = 272. A format with another pixel size would need more than a change here, since
// fill() copies four bytes too.
std::uint32_t stride_of(const SourcePicture& picture) { return picture.width * 4 + picture.row_padding; }

// Exactly the picture's format and size, at a variable rate, as desktops offer a screen.
const spa_pod* offered_format(spa_pod_builder& builder, const SourcePicture& picture) {
  spa_rectangle size = SPA_RECTANGLE(picture.width, picture.height);
  // A rate of 0/1 is how SPA states a variable one; the real bound is the maximum rate, from 1 to
  // 60 with 60 preferred.
  spa_fraction variable = SPA_FRACTION(0, 1);
  spa_fraction most = SPA_FRACTION(60, 1);
  spa_fraction least = SPA_FRACTION(1, 1);
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat,
      SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
      SPA_FORMAT_VIDEO_format, SPA_POD_Id(picture.format),
      SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
      SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&variable),
      SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&most, &least, &most)));
}

}  // namespace

// The loop's thread starts only at the end, so everything before it is set up without the lock and
// no callback sees a half-built source.
TestCastSource::TestCastSource(int fd, const SourcePicture& picture) : picture_(picture) {
  thread_loop_ = pw_thread_loop_new("test-cast-source", nullptr);
  pw_loop* loop = pw_thread_loop_get_loop(thread_loop_);
  context_.reset(pw_context_new(loop, nullptr, 0));
  core_.reset(pw_context_connect_fd(context_.get(), fd, nullptr, 0));
  if (!core_) {
    // The thread is never started on this path; wait_for_node() still returns, because it checks
    // failed_ before it waits.
    failed_ = true;
    return;
  }
  registry_.object.reset(pw_core_get_registry(core_.get(), PW_VERSION_REGISTRY, 0));
  pipewire::add_registry_listener(registry_.get(), &registry_.listener, &kRegistryEvents, this);
  stream_.object.reset(pw_stream_new(core_.get(), "test-screen",
                                     pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr)));
  pw_stream_add_listener(stream_.get(), &stream_.listener, &kStreamEvents, this);
  PodMemory memory;
  const spa_pod* format = offered_format(memory.builder, picture_);
  // As the driver, the stream starts its own cycles, which on_tick() does; mapped buffers give
  // fill() a pointer to write through.
  const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS);
  if (pw_stream_connect(stream_.get(), PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, &format, 1) < 0) failed_ = true;

  timer_ = pw_loop_add_timer(loop, on_tick, this);
  timespec first{0, 10'000'000};
  timespec every{0, 10'000'000};
  pw_loop_update_timer(loop, timer_, &first, &every, false);
  pw_thread_loop_start(thread_loop_);
}

TestCastSource::~TestCastSource() {
  // Once the thread is stopped no callback can run, so the rest needs no lock. Stopping joins the
  // thread, so the lock must not be held here. What follows goes in order of dependence: link,
  // stream and registry before their core, the core before its context, the loop last.
  pw_thread_loop_stop(thread_loop_);
  pw_loop* loop = pw_thread_loop_get_loop(thread_loop_);
  if (timer_ != nullptr) pw_loop_destroy_source(loop, timer_);
  if (link_ != nullptr) pw_proxy_destroy(link_);
  stream_.reset();
  registry_.reset();
  core_.reset();
  context_.reset();
  pw_thread_loop_destroy(thread_loop_);
}

std::uint32_t TestCastSource::wait_for_node() {
  // Waiting releases the lock, letting on_state_changed() set node_id_ or failed_ and signal. The
  // condition is checked again after each wake, as that callback signals on every state change. A
  // failure wins over an id already known.
  Locked locked(thread_loop_);
  while (node_id_ == SPA_ID_INVALID && !failed_) pw_thread_loop_wait(thread_loop_);
  return failed_ ? 0 : node_id_;
}

void TestCastSource::produce(bool on) {
  Locked locked(thread_loop_);
  producing_ = on;
}

void TestCastSource::show(const SourcePicture& picture) {
  Locked locked(thread_loop_);
  // Colour, padding and offset are not part of the format, so changing them alone keeps the
  // buffers already settled; fill() sends an empty chunk if the new layout does not fit them.
  const bool renegotiate = picture.width != picture_.width || picture.height != picture_.height ||
                           picture.format != picture_.format;
  picture_ = picture;
  if (renegotiate) offer_format();
}

void TestCastSource::destroy_node() {
  Locked locked(thread_loop_);
  // The timer keeps running after this; on_tick() and offer_format() check for the missing stream.
  producing_ = false;
  stream_.reset();
}

void TestCastSource::offer_format() {
  if (!stream_.object) return;
  PodMemory memory;
  const spa_pod* format = offered_format(memory.builder, picture_);
  pw_stream_update_params(stream_.get(), &format, 1);
}

// Called whenever a node, a port or the own node id becomes known, since these can arrive in any
// order. It does nothing until both ends are there, and link_ keeps it from making a second link.
void TestCastSource::link_when_possible() {
  if (link_ != nullptr || node_id_ == SPA_ID_INVALID) return;
  const auto output = std::find_if(ports_.begin(), ports_.end(),
                                   [&](const Port& port) { return port.output && port.node == node_id_; });
  // A port names only its node, so whether it takes video is looked up among the nodes noted by
  // on_global().
  const auto input = std::find_if(ports_.begin(), ports_.end(), [&](const Port& port) {
    return !port.output && video_inputs_.contains(port.node);
  });
  if (output == ports_.end() || input == ports_.end()) return;
  pw_properties* props = pw_properties_new(nullptr, nullptr);
  pw_properties_setf(props, PW_KEY_LINK_OUTPUT_NODE, "%u", output->node);
  pw_properties_setf(props, PW_KEY_LINK_OUTPUT_PORT, "%u", output->id);
  pw_properties_setf(props, PW_KEY_LINK_INPUT_NODE, "%u", input->node);
  pw_properties_setf(props, PW_KEY_LINK_INPUT_PORT, "%u", input->id);
  link_ = static_cast<pw_proxy*>(
      pw_core_create_object(core_.get(), "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
  pw_properties_free(props);
}

// Writes filler over the whole used range first, then the pixels row by row. A reader that ignores
// the offset or the stride therefore meets 0xEE bytes instead of the picture's colour.
void TestCastSource::fill(spa_data& plane) const {
  const std::uint32_t stride = stride_of(picture_);
  const std::size_t used = std::size_t{picture_.offset} + std::size_t{stride} * picture_.height;
  // An unmapped or too small plane goes out with an empty chunk rather than being written past its
  // end.
  if (plane.data == nullptr || plane.maxsize < used) {
    plane.chunk->size = 0;
    return;
  }
  auto* bytes = static_cast<std::uint8_t*>(plane.data);
  std::fill(bytes, bytes + used, kFiller);
  for (std::uint32_t y = 0; y < picture_.height; ++y) {
    std::uint8_t* row = bytes + picture_.offset + std::size_t{y} * stride;
    for (std::uint32_t x = 0; x < picture_.width; ++x) std::memcpy(row + std::size_t{x} * 4, picture_.pixel.data(), 4);
  }
  plane.chunk->offset = picture_.offset;
  plane.chunk->stride = static_cast<std::int32_t>(stride);
  plane.chunk->size = stride * picture_.height;
  plane.chunk->flags = SPA_CHUNK_FLAG_NONE;
}

void TestCastSource::on_state_changed(void* data, pw_stream_state /*old*/, pw_stream_state state,
                                      const char* /*error*/) {
  auto& source = *static_cast<TestCastSource*>(data);
  if (state == PW_STREAM_STATE_ERROR) source.failed_ = true;
  // The stream has its node id by the time it first pauses. It can pause again later, hence the
  // check that the id is still unset.
  if (state == PW_STREAM_STATE_PAUSED && source.node_id_ == SPA_ID_INVALID) {
    source.node_id_ = pw_stream_get_node_id(source.stream_.get());
    source.link_when_possible();
  }
  pw_thread_loop_signal(source.thread_loop_, false);
}

// Buffers of the settled size, with the padding and offset the picture asks for.
void TestCastSource::on_param_changed(void* data, std::uint32_t id, const spa_pod* param) {
  auto& source = *static_cast<TestCastSource*>(data);
  // A null format means the old one was cleared, which leaves no buffers to describe.
  if (id != SPA_PARAM_Format || param == nullptr) return;
  const SourcePicture& picture = source.picture_;
  const auto stride = static_cast<int>(stride_of(picture));
  // With 64x48, 16 bytes of padding and an offset of 32: 32 + 272 * 48 = 13088 bytes, the same sum
  // that fill() checks against the plane.
  const auto size = static_cast<int>(picture.offset + stride_of(picture) * picture.height);
  PodMemory memory;
  const spa_pod* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &memory.builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
      SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 8),
      SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
      SPA_PARAM_BUFFERS_size, SPA_POD_Int(size),
      SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride),
      SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
  pw_stream_update_params(source.stream_.get(), &buffers, 1);
}

void TestCastSource::on_process(void* data) {
  auto& source = *static_cast<TestCastSource*>(data);
  pw_buffer* buffer = pw_stream_dequeue_buffer(source.stream_.get());
  // The consumer may still hold every buffer; this tick's picture is then skipped.
  if (buffer == nullptr) return;
  source.fill(buffer->buffer->datas[0]);
  pw_stream_queue_buffer(source.stream_.get(), buffer);
}

void TestCastSource::on_global(void* data, std::uint32_t id, std::uint32_t /*permissions*/, const char* type,
                               std::uint32_t /*version*/, const spa_dict* props) {
  auto& source = *static_cast<TestCastSource*>(data);
  if (spa_streq(type, PW_TYPE_INTERFACE_Node)) {
    if (spa_streq(spa_dict_lookup(props, PW_KEY_MEDIA_CLASS), "Stream/Input/Video")) source.video_inputs_.insert(id);
  } else if (spa_streq(type, PW_TYPE_INTERFACE_Port)) {
    const char* node = spa_dict_lookup(props, PW_KEY_NODE_ID);
    const char* direction = spa_dict_lookup(props, PW_KEY_PORT_DIRECTION);
    if (node == nullptr || direction == nullptr) return;
    // The registry gives the node id as decimal text, while links and lookups here compare
    // numbers.
    source.ports_.push_back(
        {id, static_cast<std::uint32_t>(std::strtoul(node, nullptr, 10)), spa_streq(direction, "out")});
  }
  source.link_when_possible();
}

void TestCastSource::on_tick(void* data, std::uint64_t /*expirations*/) {
  auto& source = *static_cast<TestCastSource*>(data);
  if (source.producing_ && source.stream_.object) pw_stream_trigger_process(source.stream_.get());
}

// Starts from a zeroed table, so events without a handler stay null and are not called.
const pw_stream_events TestCastSource::kStreamEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = on_state_changed;
  events.param_changed = on_param_changed;
  events.process = on_process;
  return events;
}();

const pw_registry_events TestCastSource::kRegistryEvents = [] {
  pw_registry_events events{};
  events.version = PW_VERSION_REGISTRY_EVENTS;
  events.global = on_global;
  return events;
}();

}  // namespace nuvik::testing
