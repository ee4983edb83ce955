/*
 * Watches a portal session on its own D-Bus connection and raises a shared flag once the session
 * is over. subscribe adds the signal match, watch starts the thread that processes the bus, and
 * the destructor ends that thread before it uses the connection itself. The Closed signal, a
 * broken connection and a failing poll all set the flag.
 */
#include "screen_capture/cast_session.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace nuvik::portal {

namespace {

// Milliseconds until sd-bus's next deadline (CLOCK_MONOTONIC microseconds), -1 for none.
int poll_timeout_ms(sd_bus* bus) {
  std::uint64_t deadline_us = 0;
  if (sd_bus_get_timeout(bus, &deadline_us) < 0 || deadline_us == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto now_us =
      static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
  if (deadline_us <= now_us) return 0;
  // Rounded up, so poll does not return just short of the deadline and spin: 1,500 us left give 2
  // ms, not 1.
  return static_cast<int>((deadline_us - now_us + 999) / 1000);
}

}  // namespace

Result<std::unique_ptr<CastSession>> CastSession::subscribe(Bus bus, std::string path) {
  std::unique_ptr<CastSession> session(new CastSession(std::move(bus), std::move(path)));
  sd_bus_slot* raw = nullptr;
  // The callback gets the flag's address, not the session's. closed_ keeps the flag alive until
  // after the destructor has dropped the match.
  const int added = sd_bus_match_signal(session->bus(), &raw, nullptr, session->path_.c_str(), kSession, "Closed",
                                        &CastSession::on_closed, session->closed_.get());
  if (added < 0) return error(std::string("无法关注屏幕共享的会话：") + std::strerror(-added));
  session->closed_match_ = Slot(raw);
  return session;
}

int CastSession::on_closed(sd_bus_message*, void* closed, sd_bus_error*) {
  static_cast<std::atomic<bool>*>(closed)->store(true);
  return 1;
}

Result<Unit> CastSession::watch() {
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  if (wake_fd_ < 0) return error(std::string("无法关注屏幕共享的会话：") + std::strerror(errno));
  thread_ = std::thread([this] { process_until_woken(); });
  return Unit{};
}

void CastSession::process_until_woken() {
  sd_bus* bus = bus_.get();
  while (true) {
    int processed = 0;
    while ((processed = sd_bus_process(bus, nullptr)) > 0) {
    }
    // A connection that broke took the session with it: the portal ends a session whose
    // owner left the bus.
    if (processed < 0) {
      closed_->store(true);
      return;
    }
    pollfd watched[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}, {wake_fd_, POLLIN, 0}};
    // An interrupted poll leaves revents at the zeros set above, so the loop simply goes round
    // again.
    if (poll(watched, 2, poll_timeout_ms(bus)) < 0 && errno != EINTR) {
      closed_->store(true);
      return;
    }
    if ((watched[1].revents & POLLIN) != 0) return;
  }
}

CastSession::~CastSession() {
  // There is no thread to end when watch() was not called or could not make its eventfd.
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    const ssize_t written = write(wake_fd_, &one, sizeof one);
    static_cast<void>(written);
    thread_.join();
  }
  if (wake_fd_ >= 0) close(wake_fd_);
  // With the thread joined, the connection can be used from here. Close has to go out before the
  // members, and the connection with them, are destroyed.
  closed_match_.reset();
  send_without_reply(bus_.get(), path_, kSession, "Close");
}

}  // namespace nuvik::portal
