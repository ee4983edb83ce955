#include "framework/args.hpp"
#include "lib/app/command_bodies.hpp"
#include "screen_capture/thumbnail.hpp"

namespace nuvik::app::commands {

using framework::CommandCall;
using nlohmann::ordered_json;

namespace {

// Hands each frame message to the page's channel as the text it was written as, so its
// members keep their order and no frame is parsed again. The sink owns the channel (and
// through it the page's port), so it stays valid on the encode thread for as long as that
// runs; a send that fails (the page is gone) tells the encode thread to end the capture.
FrameSink channel_sink(framework::Channel channel) {
  return [channel = std::move(channel)](std::string json_text) {
    return channel.send_text(std::move(json_text)).ok();
  };
}

}  // namespace

Answer list_capture_sources(const CommandServices& services, const CommandCall&) {
  auto sources = nuvik::list_capture_sources(*services.capture.facility);
  if (!sources) return Error{sources.error()};
  ordered_json list = ordered_json::array();
  for (const CaptureSource& source : sources.value()) {
    ordered_json entry;
    entry["id"] = source.id;
    entry["name"] = source.name;
    entry["kind"] = source.kind;
    list.push_back(std::move(entry));
  }
  return list;
}

Answer capture_thumbnail(const CommandServices& services, const CommandCall& call) {
  auto source = framework::read_text(call, "sourceId");
  if (!source) return Error{source.error()};
  auto thumbnail = capture_thumbnail_blocking(services.capture.facility, source.value());
  if (!thumbnail) return Error{thumbnail.error()};
  // A source without a picture answers null, which the picker shows as its placeholder.
  if (!thumbnail.value()) return ordered_json(nullptr);
  return ordered_json(std::move(*thumbnail.value()));
}

Answer start_screen_capture(const CommandServices& services, const CommandCall& call) {
  auto source = framework::read_text(call, "sourceId");
  if (!source) return Error{source.error()};
  auto channel = framework::read_channel(call, "onFrame");
  if (!channel) return Error{channel.error()};
  auto started = nuvik::start_screen_capture(services.capture_state(call.app), services.capture, source.value(),
                                             channel_sink(std::move(channel.value())));
  if (!started) return Error{started.error()};
  return ordered_json(nullptr);
}

Answer stop_screen_capture(const CommandServices& services, const CommandCall& call) {
  nuvik::stop_screen_capture(services.capture_state(call.app));
  return ordered_json(nullptr);
}

}  // namespace nuvik::app::commands
