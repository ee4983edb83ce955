// A small application on the framework for the end-to-end channel and pool tests:
// "stream" sends `count` numbered messages on its channel from a worker thread,
// "send_again" sends once more on the last channel and answers the outcome, "throw"
// throws from a task on the worker pool (or the blocking pool with `blocking`).
#include "framework/args.hpp"
#include "framework/builder.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using nuvik::framework::Channel;
using nuvik::framework::CommandCall;
using nlohmann::json;

struct LastChannel {
  std::mutex mutex;
  std::optional<Channel> channel;
};

nuvik::framework::FailureHandler answer_failure(const std::shared_ptr<CommandCall>& owned) {
  return [owned](const std::string& description) { owned->resolver.reject(description); };
}

constexpr std::string_view PAGE = "<!doctype html><meta charset=utf-8><title>channel probe</title>";

}  // namespace

int main() {
  auto last = std::make_shared<LastChannel>();
  nuvik::framework::AppBuilder builder;
  builder.invoke_handler([last](CommandCall& call) {
    if (call.name == "stream") {
      auto channel = nuvik::framework::read_channel(call, "onMessage");
      auto count = nuvik::framework::read_u32(call, "count");
      if (!channel || !count) {
        call.resolver.reject(!channel ? channel.error() : count.error());
        return true;
      }
      {
        const std::scoped_lock lock(last->mutex);
        last->channel = channel.value();
      }
      auto owned = std::make_shared<CommandCall>(std::move(call));
      owned->app.spawn(
          [owned, sender = channel.value(), total = count.value()] {
            for (std::uint32_t i = 0; i < total; ++i) {
              if (!sender.send(i)) break;
            }
            owned->resolver.resolve(nullptr);
          },
          answer_failure(owned));
      return true;
    }
    if (call.name == "send_again") {
      auto owned = std::make_shared<CommandCall>(std::move(call));
      owned->app.spawn(
          [owned, last] {
            const std::scoped_lock lock(last->mutex);
            if (!last->channel) {
              owned->resolver.reject("no channel yet");
              return;
            }
            owned->resolver.answer(last->channel->send("again"));
          },
          answer_failure(owned));
      return true;
    }
    if (call.name == "throw") {
      const auto* args = std::get_if<json>(&call.payload);
      const bool blocking = args != nullptr && args->value("blocking", false);
      auto owned = std::make_shared<CommandCall>(std::move(call));
      auto task = [] { throw std::runtime_error("the probe's task threw"); };
      if (blocking) {
        owned->app.spawn_blocking(task, answer_failure(owned));
      } else {
        owned->app.spawn(task, answer_failure(owned));
      }
      return true;
    }
    return false;
  });
  nuvik::framework::AppContext context;
  context.package = {"Channel probe", "0.0.0", "com.tarvonex.nuvik.channel-probe"};
  nuvik::framework::WindowOptions window;
  window.label = "main";
  window.title = "probe";
  window.visible = false;
  context.windows.push_back(window);
  context.assets = [](std::string_view) -> nuvik::Result<nuvik::framework::Asset> {
    return nuvik::framework::Asset{"text/html", std::vector<std::uint8_t>(PAGE.begin(), PAGE.end())};
  };
  auto app = std::move(builder).build(std::move(context));
  if (!app) return 101;
  app.value().run([](nuvik::framework::App&, const nuvik::framework::RunEvent&) {});
}
