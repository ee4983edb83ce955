#pragma once

#include <pipewire/pipewire.h>
#include <spa/param/video/raw.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "screen_capture/pipewire_handles.hpp"

namespace nuvik::testing {

// What the source sends: a picture of one colour in a SPA video format, each row followed by
// padding and the first row `offset` bytes into the buffer's memory (padding and the bytes
// before the first row are filled with a colour of their own).
struct SourcePicture {
  std::uint32_t format = SPA_VIDEO_FORMAT_BGRx;
  std::uint32_t width = 64;
  std::uint32_t height = 48;
  std::array<std::uint8_t, 4> pixel{};  // in memory order
  std::uint32_t row_padding = 0;
  std::uint32_t offset = 0;
};

// A video source the way desktops cast a screen: a driving output stream in shared memory, at
// a variable rate, on a thread loop of its own, connected to the daemon by `fd`. There is no
// session manager, so it links itself to the first video input stream it sees. While producing
// it sends its picture every 10 ms.
class TestCastSource {
 public:
  TestCastSource(int fd, const SourcePicture& picture);
  ~TestCastSource();
  TestCastSource(const TestCastSource&) = delete;
  TestCastSource& operator=(const TestCastSource&) = delete;

  // The node's id, once the daemon has announced it; 0 when the stream failed.
  std::uint32_t wait_for_node();
  void produce(bool on);
  // Sends `picture` from now on; a new size or format is offered and settled anew.
  void show(const SourcePicture& picture);
  // Destroys the stream, so its node goes away.
  void destroy_node();

 private:
  struct Port {
    std::uint32_t id;
    std::uint32_t node;
    bool output;
  };

  void offer_format();
  void link_when_possible();
  void fill(spa_data& plane) const;

  static void on_state_changed(void* data, pw_stream_state old, pw_stream_state state, const char* error);
  static void on_param_changed(void* data, std::uint32_t id, const spa_pod* param);
  static void on_process(void* data);
  static void on_global(void* data, std::uint32_t id, std::uint32_t permissions, const char* type,
                        std::uint32_t version, const spa_dict* props);
  static void on_tick(void* data, std::uint64_t expirations);
  static const pw_stream_events kStreamEvents;
  static const pw_registry_events kRegistryEvents;

  pipewire::LibraryUse library_;
  pw_thread_loop* thread_loop_ = nullptr;
  pipewire::ContextPtr context_;
  pipewire::CorePtr core_;
  pipewire::Listened<pipewire::RegistryPtr> registry_;
  pipewire::Listened<pipewire::StreamPtr> stream_;
  pw_proxy* link_ = nullptr;
  spa_source* timer_ = nullptr;

  SourcePicture picture_;
  bool producing_ = false;
  bool failed_ = false;
  std::uint32_t node_id_ = SPA_ID_INVALID;
  std::set<std::uint32_t> video_inputs_;
  std::vector<Port> ports_;
};

}  // namespace nuvik::testing
