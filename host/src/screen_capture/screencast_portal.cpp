/*
 * Runs the ScreenCast handshake with the desktop portal over sd-bus and returns a PipeWire
 * descriptor, a node id and an optional restore token. Each step predicts the object path the
 * portal will answer on, subscribes to it, makes the call and then waits for the Response. The
 * CastSession takes over the bus at the start and lends it to every later call, and it ends up
 * inside the returned remote. A failed step returns at once, and the local owners give up what was
 * opened so far.
 */
#include "screen_capture/screencast_portal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "screen_capture/cast_session.hpp"
#include "screen_capture/portal_request.hpp"
#include "screen_capture/screencast_results.hpp"

namespace nuvik::portal {

namespace {

constexpr const char* kUnreadable = "桌面的回应无法识别";

Result<std::uint32_t> read_property(sd_bus* bus, const char* name) {
  BusError failure;
  std::uint32_t value = 0;
  const int read =
      sd_bus_get_property_trivial(bus, kPortalName, kPortalPath, kScreenCast, name, failure.get(), 'u', &value);
  if (read < 0) return error(std::string("桌面没有屏幕共享服务：") + failure.text(read));
  return value;
}

// The calls of one handshake, on the session's connection while it is still the handshake's.
class Handshake {
 public:
  // Keeps references to the session and the cancel flag, so both must outlive the handshake.
  Handshake(CastSession& session, std::string unique_name, const std::atomic<bool>& cancel)
      : session_(session), unique_name_(std::move(unique_name)), cancel_(cancel) {}

  // Calls a method that answers with a request, then waits for the request's Response;
  // `append` adds the arguments before the options, to which the handle token is added.
  Result<Message> request(const char* member, const std::function<int(sd_bus_message*)>& append, Options options) {
    // The counter gives the tokens nuvik1, nuvik2 and so on, so each request of a handshake has a
    // path of its own.
    const std::string token = "nuvik" + std::to_string(++tokens_made_);
    // Subscribing comes before the call, because the Response may be sent before the method's
    // reply has been read.
    auto pending = PendingRequest::subscribe(session_.bus(), request_path(unique_name_, token));
    if (!pending) return error(pending.error());
    options.push_back({"handle_token", token});
    auto reply = call_portal(session_.bus(), member, [&](sd_bus_message* call) {
      // The arguments go in ahead of the options, as in the method's signature; a negative step is
      // passed on without appending more.
      const int step = append(call);
      return step < 0 ? step : append_options(call, options);
    });
    if (!reply) return error(reply.error());
    const char* handle = nullptr;
    // `handle` points into the reply, so it is good only while `reply` lives.
    if (sd_bus_message_read(reply.value().get(), "o", &handle) < 0) return error(kUnreadable);
    // Portals before 0.9 made up paths of their own, whose Response was never subscribed to.
    if (pending.value().path() != handle) return error("桌面的屏幕共享服务版本过旧");
    // The wait gets both the caller's cancel flag and the session's closed flag, since either can
    // end the dialog without a choice.
    return pending.value().wait(cancel_, *session_.closed());
  }

 private:
  CastSession& session_;
  std::string unique_name_;
  const std::atomic<bool>& cancel_;
  unsigned tokens_made_ = 0;
};

Result<int> open_pipewire_remote(sd_bus* bus, const std::string& session_path) {
  auto reply = call_portal(bus, "OpenPipeWireRemote", [&](sd_bus_message* call) {
    const int step = sd_bus_message_append(call, "o", session_path.c_str());
    // An empty list still writes an empty a{sv}, which the method's signature requires.
    return step < 0 ? step : append_options(call, {});
  });
  if (!reply) return error(reply.error());
  int fd = -1;
  if (sd_bus_message_read(reply.value().get(), "h", &fd) < 0) return error(kUnreadable);
  // The reply owns its descriptor and closes it when it goes.
  const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (kept < 0) return error(std::string("无法接过屏幕共享的连接：") + std::strerror(errno));
  return kept;
}

}  // namespace

Result<ScreenCastOffer> read_screencast_offer(sd_bus* bus) {
  auto version = read_property(bus, "version");
  if (!version) return error(version.error());
  auto source_types = read_property(bus, "AvailableSourceTypes");
  if (!source_types) return error(source_types.error());
  // Cursor modes came with the interface's second version.
  auto cursor_modes = read_property(bus, "AvailableCursorModes");
  // A failed read of the cursor modes is no error: it becomes 0, and select_sources_options then
  // sends no cursor mode. The version and the source types are required.
  return ScreenCastOffer{version.value(), source_types.value(), cursor_modes ? cursor_modes.value() : 0};
}

Result<ScreenCast> open_screen_cast(Bus bus, const ScreenCastOffer& offer, TargetKind kind,
                                    const std::optional<std::string>& restore_token, const std::atomic<bool>& cancel) {
  const char* unique_name = nullptr;
  if (const int named = sd_bus_get_unique_name(bus.get(), &unique_name); named < 0) {
    return error(std::string("无法连接会话总线：") + std::strerror(-named));
  }
  // The name belongs to the bus object, which is moved into the session below, so it is copied
  // first.
  const std::string sender(unique_name);
  // One session per connection: its token need only differ from the requests'.
  const std::string session_token = "nuvik_session";
  // The session's path is computed from the sender and the token, so the subscription is in place
  // before CreateSession makes the session.
  auto watched = CastSession::subscribe(std::move(bus), session_path(sender, session_token));
  if (!watched) return error(watched.error());
  std::unique_ptr<CastSession> session = std::move(watched.value());
  Handshake handshake(*session, sender, cancel);
  const std::string& path = session->path();

  auto created =
      handshake.request("CreateSession", [](sd_bus_message*) { return 0; }, {{"session_handle_token", session_token}});
  if (!created) return error(created.error());
  auto handle = read_session_handle(created.value().get());
  if (!handle) return error(handle.error());
  // The session listens on the predicted path; with another handle it would watch an object that
  // does not exist, so the handshake stops here.
  if (handle.value() != path) return error("桌面的屏幕共享服务版本过旧");

  auto selected = handshake.request(
      "SelectSources", [&](sd_bus_message* call) { return sd_bus_message_append(call, "o", path.c_str()); },
      select_sources_options(offer, kind, restore_token));
  if (!selected) return error(selected.error());

  auto started = handshake.request(
      "Start", [&](sd_bus_message* call) { return sd_bus_message_append(call, "os", path.c_str(), ""); }, {});
  if (!started) return error(started.error());
  auto results = read_start_results(started.value().get());
  if (!results) return error(results.error());

  auto fd = open_pipewire_remote(session->bus(), path);
  if (!fd) return error(fd.error());
  // The descriptor is still a bare int at this point, so this failure path has to close it by
  // hand; after this it goes into the CastRemote.
  if (auto watching = session->watch(); !watching) {
    close(fd.value());
    return error(watching.error());
  }
  // Taken while `session` still holds the object, because the return statement moves it into the
  // remote.
  std::shared_ptr<const std::atomic<bool>> closed = session->closed();
  // front() is valid because read_start_results rejects an empty list. One node is enough, as
  // SelectSources asked for a single source.
  return ScreenCast{
      pipewire::CastRemote{fd.value(), results.value().node_ids.front(), std::move(closed), std::move(session)},
      std::move(results.value().restore_token)};
}

}  // namespace nuvik::portal
