// A small application on the framework for the end-to-end channel, pool and exit tests
// (web/e2e/host/channel.spec.ts, lifecycle.spec.ts): "stream" sends `count` numbered
// messages on its channel from a worker thread, "send_again" sends once more on the last
// channel and answers the outcome, "throw" throws from a task on the worker pool (or the
// blocking pool with `blocking`); "stream_until_exit" streams from a thread of the
// managed state, as a live capture does, and "close_window", "exit" and
// "exit_again_at_exit" end the application the ways the host's own code can.
#include "framework/args.hpp"
#include "framework/builder.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using nuvik::framework::App;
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

// The managed state: a thread sending on a channel until the state goes away, which
// stops and joins it and says so on standard error. Main thread only, but the thread.
class Streamer {
 public:
  Streamer() = default;
  Streamer(const Streamer&) = delete;
  Streamer& operator=(const Streamer&) = delete;
  ~Streamer() {
    if (!thread_.joinable()) return;
    stop_.store(true);
    thread_.join();
    std::fprintf(stderr, "streamer: thread joined\n");
  }

  void start(Channel channel) {
    if (thread_.joinable()) return;
    thread_ = std::thread([this, channel = std::move(channel)] {
      for (std::uint64_t i = 0; !stop_.load(); ++i) {
        (void)channel.send(i);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }

  std::optional<int> exit_again_code;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The commands that end the application; false for any other name.
bool handle_exit_command(CommandCall& call) {
  auto& streamer = call.app.state<Streamer>();
  if (call.name == "stream_until_exit") {
    auto channel = nuvik::framework::read_channel(call, "onMessage");
    if (!channel) {
      call.resolver.reject(channel.error());
      return true;
    }
    streamer.start(channel.value());
  } else if (call.name == "close_window") {
    (void)call.window.close();
  } else if (call.name == "exit" || call.name == "exit_again_at_exit") {
    auto code = nuvik::framework::read_u32(call, "code");
    if (!code) {
      call.resolver.reject(code.error());
      return true;
    }
    const int exit_code = static_cast<int>(code.value());
    if (call.name == "exit_again_at_exit") {
      streamer.exit_again_code = exit_code;
    } else if (auto thread = nuvik::framework::read_text(call, "thread"); thread && thread.value() == "worker") {
      call.app.spawn([app = call.app, exit_code] { app.exit(exit_code); }, [](const std::string&) {});
    } else {
      call.app.exit(exit_code);
    }
  } else {
    return false;
  }
  call.resolver.resolve(nullptr);
  return true;
}

constexpr std::string_view PAGE = "<!doctype html><meta charset=utf-8><title>channel probe</title>";

}  // namespace

int main() {
  auto last = std::make_shared<LastChannel>();
  nuvik::framework::AppBuilder builder;
  builder.manage<Streamer>();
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
    return handle_exit_command(call);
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
  app.value().run([](App& running, const nuvik::framework::RunEvent& event) {
    const auto again = running.state<Streamer>().exit_again_code;
    if (event.kind == nuvik::framework::RunEventKind::Exit && again) running.exit(*again);
  });
}
