#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <string>

#include "framework/result.hpp"

namespace nuvik::portal {

inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
inline constexpr const char* kRequest = "org.freedesktop.portal.Request";
inline constexpr const char* kSession = "org.freedesktop.portal.Session";

struct BusClose {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SlotUnref {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

// A connection of its own to the bus at `address`, or to the user's session bus when it is empty.
Result<Bus> connect_bus(const std::string& address);

// An sd_bus_error with its storage freed when it goes.
class BusError {
 public:
  BusError() = default;
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  ~BusError() { sd_bus_error_free(&error_); }
  sd_bus_error* get() { return &error_; }
  // The error's own message, else the text of the failed call's code.
  [[nodiscard]] std::string text(int code) const;

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// Calls a method on the portal object and answers its reply; `append` adds the arguments.
Result<Message> call_portal(sd_bus* bus, const char* member, const std::function<int(sd_bus_message*)>& append);

// Sends a call of `member` on `path` without waiting for, or wanting, its reply.
void send_without_reply(sd_bus* bus, const std::string& path, const char* interface, const char* member);

}  // namespace nuvik::portal
