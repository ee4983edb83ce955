/*
 * Opens sd-bus connections and makes method calls over them, one kind blocking for its reply and
 * one ignoring it. Raw pointers go into owning handles as soon as the library has filled them, so
 * early returns release them. Negative errno results are turned into error texts.
 */
#include "screen_capture/portal_bus.hpp"

#include <cstring>
#include <functional>

namespace nuvik::portal {

Result<Bus> connect_bus(const std::string& address) {
  sd_bus* raw = nullptr;
  if (address.empty()) {
    const int opened = sd_bus_open_user(&raw);
    if (opened < 0) return error(std::string("无法连接会话总线：") + std::strerror(-opened));
    return Bus(raw);
  }
  if (const int made = sd_bus_new(&raw); made < 0)
    return error(std::string("无法连接会话总线：") + std::strerror(-made));
  Bus bus(raw);
  // Each step runs only if the last succeeded, so `step` keeps the first failure. Bus-client mode
  // must be set before the start, which then sends the Hello that earns the connection its unique
  // name.
  int step = sd_bus_set_address(raw, address.c_str());
  if (step >= 0) step = sd_bus_set_bus_client(raw, 1);
  if (step >= 0) step = sd_bus_start(raw);
  if (step < 0) return error(std::string("无法连接会话总线：") + std::strerror(-step));
  return bus;
}

std::string BusError::text(int code) const {
  if (error_.message != nullptr) return error_.message;
  if (error_.name != nullptr) return error_.name;
  return std::strerror(-code);
}

Result<Message> call_portal(sd_bus* bus, const char* member, const std::function<int(sd_bus_message*)>& append) {
  sd_bus_message* raw_call = nullptr;
  int step = sd_bus_message_new_method_call(bus, &raw_call, kPortalName, kPortalPath, kScreenCast, member);
  Message call(raw_call);
  if (step >= 0) step = append(raw_call);
  if (step < 0) return error(std::string("无法组成屏幕共享请求 ") + member + "：" + std::strerror(-step));
  BusError failure;
  sd_bus_message* raw_reply = nullptr;
  // Blocks this thread; a timeout of 0 means the library's default.
  step = sd_bus_call(bus, raw_call, 0, failure.get(), &raw_reply);
  if (step < 0) return error(std::string("桌面的屏幕共享服务拒绝了 ") + member + "：" + failure.text(step));
  return Message(raw_reply);
}

void send_without_reply(sd_bus* bus, const std::string& path, const char* interface, const char* member) {
  sd_bus_message* raw = nullptr;
  if (sd_bus_message_new_method_call(bus, &raw, kPortalName, path.c_str(), interface, member) < 0) return;
  const Message call(raw);
  if (sd_bus_message_set_expect_reply(raw, 0) < 0) return;
  if (sd_bus_send(bus, raw, nullptr) < 0) return;
  // Sending may only queue the message, and the caller may not process the bus again.
  sd_bus_flush(bus);
}

}  // namespace nuvik::portal
