#include "framework/http_transport.hpp"
#include "framework/plugins.hpp"

#include <map>
#include <mutex>
#include <variant>

namespace nuvik::framework::plugins {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr char CANCELLED[] = "Request cancelled";

// A request described by `fetch` and not sent yet.
struct Described {
  HttpFetchRequest request;
};

// A request that `fetch_send` waits for; the page gets its answer from `waiting`.
struct InFlight {
  std::shared_ptr<std::atomic<bool>> cancelled;
  std::shared_ptr<Resolver> waiting;
};

// A request cancelled before it was sent.
struct Cancelled {};

// A response body that `fetch_read_body` has not taken yet.
struct Body {
  std::vector<std::uint8_t> bytes;
};

using EntryState = std::variant<Described, InFlight, Cancelled, Body>;

struct Entry {
  std::weak_ptr<PagePort> owner;
  EntryState state;
};

// The plugin's resources by id. Each belongs to the document that made it: a page reaches
// only its own, and those of a document that is gone are dropped.
class Resources {
 public:
  std::uint32_t add(const std::shared_ptr<PagePort>& owner, EntryState state) {
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_, [](const auto& entry) { return entry.second.owner.expired(); });
    const std::uint32_t rid = next_rid_++;
    entries_.emplace(rid, Entry{owner, std::move(state)});
    return rid;
  }

  // Runs `change` on the state of `rid` when `owner` made it; false when there is none.
  // `change` answers whether the entry stays.
  template <class Change>
  bool update(std::uint32_t rid, const std::shared_ptr<PagePort>& owner, Change&& change) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(rid);
    if (found == entries_.end() || found->second.owner.lock() != owner) return false;
    if (!change(found->second.state)) entries_.erase(found);
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, Entry> entries_;
  std::uint32_t next_rid_ = 1;
};

struct HttpPlugin {
  HttpTransport transport;
  Resources resources;
};

// A whole number from 0 to `max`, however the JSON reader stored it.
std::optional<std::uint64_t> whole_number(const json& value, std::uint64_t max) {
  if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)) return std::nullopt;
  const auto number = value.get<std::uint64_t>();
  if (number > max) return std::nullopt;
  return number;
}

std::string no_resource(std::uint32_t rid) { return "no HTTP resource with id " + std::to_string(rid); }

Result<std::uint32_t> read_rid(const json& args) {
  const auto rid = args.is_object() && args.contains("rid") ? whole_number(args["rid"], UINT32_MAX) : std::nullopt;
  if (!rid) return error("the HTTP command needs a resource id `rid`");
  return static_cast<std::uint32_t>(*rid);
}

Result<HttpHeaderList> read_headers(const json& config) {
  HttpHeaderList headers;
  if (!config.contains("headers") || config["headers"].is_null()) return headers;
  const json& list = config["headers"];
  if (!list.is_array()) return error("`headers` must be a list of [name, value] pairs");
  for (const json& pair : list) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      return error("`headers` must be a list of [name, value] pairs");
    }
    headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return headers;
}

Result<std::optional<std::vector<std::uint8_t>>> read_data(const json& config) {
  if (!config.contains("data") || config["data"].is_null()) return std::optional<std::vector<std::uint8_t>>();
  const json& data = config["data"];
  if (!data.is_array()) return error("`data` must be a list of bytes");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(data.size());
  for (const json& byte : data) {
    const auto value = whole_number(byte, 255);
    if (!value) return error("`data` must be a list of bytes");
    bytes.push_back(static_cast<std::uint8_t>(*value));
  }
  return std::optional(std::move(bytes));
}

// `fetch`: reads the request and checks its address against the call's scope; answers the
// id of the described request. Nothing is sent yet.
Result<ordered_json> describe(HttpPlugin& plugin, const PluginCall& call) {
  const json* config = call.args.is_object() && call.args.contains("clientConfig") ? &call.args["clientConfig"] : nullptr;
  if (config == nullptr || !config->is_object()) return error("fetch needs a `clientConfig` object");
  if (!config->contains("url") || !(*config)["url"].is_string()) return error("fetch needs a `url`");
  const std::string method =
      config->contains("method") && (*config)["method"].is_string() ? (*config)["method"].get<std::string>() : "GET";
  auto headers = read_headers(*config);
  if (!headers) return Error{headers.error()};
  auto data = read_data(*config);
  if (!data) return Error{data.error()};

  const std::string& given = (*config)["url"].get_ref<const std::string&>();
  auto url = plugin.transport.serialise_url(given);
  if (!url) return Error{url.error()};
  if (!call.scope || !call.scope(url.value())) return error("url not allowed on the configured scope: " + url.value());

  HttpFetchRequest request{method, std::move(url.value()), std::move(headers.value()), std::move(data.value()),
                           call.scope, nullptr};
  return ordered_json(plugin.resources.add(call.page, Described{std::move(request)}));
}

ordered_json response_json(const HttpFetchResponse& response, std::uint32_t body_rid) {
  ordered_json headers = ordered_json::array();
  for (const auto& [name, value] : response.headers) headers.push_back({name, value});
  ordered_json out;
  out["status"] = response.status;
  out["statusText"] = response.status_text;
  out["url"] = response.url;
  out["headers"] = std::move(headers);
  out["rid"] = body_rid;
  return out;
}

// `fetch_send`: starts the described request from a worker and, when it ends, answers its
// status line and headers; the body waits under a new id for `fetch_read_body`.
void send(const std::shared_ptr<HttpPlugin>& plugin, PluginCall& call) {
  auto rid = read_rid(call.args);
  if (!rid) return call.resolver.reject(rid.error());
  auto waiting = std::make_shared<Resolver>(std::move(call.resolver));
  std::optional<HttpFetchRequest> request;
  bool was_cancelled = false;
  const bool found = plugin->resources.update(rid.value(), call.page, [&](EntryState& state) {
    if (std::holds_alternative<Cancelled>(state)) {
      was_cancelled = true;
      return false;
    }
    auto* described = std::get_if<Described>(&state);
    if (described == nullptr) return true;
    request = std::move(described->request);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    request->cancelled = cancelled;
    state = InFlight{std::move(cancelled), waiting};
    return true;
  });
  if (!found) return waiting->reject(no_resource(rid.value()));
  if (was_cancelled) return waiting->reject(CANCELLED);
  if (!request) return waiting->reject("HTTP resource " + std::to_string(rid.value()) + " was already sent");

  // The request's entry ends with its answer; a cancel that came first has answered already.
  auto take_waiting = [plugin, page = call.page, rid = rid.value()] {
    std::shared_ptr<Resolver> answer;
    plugin->resources.update(rid, page, [&](EntryState& state) {
      auto* in_flight = std::get_if<InFlight>(&state);
      if (in_flight != nullptr) answer = std::move(in_flight->waiting);
      return false;
    });
    return answer;
  };
  auto failed = [take_waiting](const std::string& description) {
    if (auto answer = take_waiting()) answer->reject(description);
  };
  call.app.spawn(
      [plugin, page = call.page, request = std::move(*request), take_waiting]() mutable {
        plugin->transport.send(std::move(request), [plugin, page, take_waiting](Result<HttpFetchResponse> response) {
          const std::shared_ptr<Resolver> answer = take_waiting();
          if (!answer) return;
          if (!response) return answer->reject(response.error());
          const std::uint32_t body_rid = plugin->resources.add(page, Body{std::move(response.value().body)});
          answer->resolve(response_json(response.value(), body_rid));
        });
      },
      std::move(failed));
}

// `fetch_cancel`: a described request will not be sent; one in flight is abandoned and
// its `fetch_send` rejected at once.
Result<ordered_json> cancel(HttpPlugin& plugin, const PluginCall& call) {
  auto rid = read_rid(call.args);
  if (!rid) return Error{rid.error()};
  std::shared_ptr<Resolver> waiting;
  const bool found = plugin.resources.update(rid.value(), call.page, [&](EntryState& state) {
    if (std::holds_alternative<Described>(state)) {
      state = Cancelled{};
    } else if (auto* in_flight = std::get_if<InFlight>(&state)) {
      in_flight->cancelled->store(true);
      waiting = std::move(in_flight->waiting);
    }
    return true;
  });
  if (!found) return error(no_resource(rid.value()));
  if (waiting) waiting->reject(CANCELLED);
  return ordered_json(nullptr);
}

// `fetch_read_body` hands the whole body over once, as one binary value; `fetch_cancel_body`
// drops it unread.
Result<ordered_json> take_body(HttpPlugin& plugin, const PluginCall& call, bool keep_bytes) {
  auto rid = read_rid(call.args);
  if (!rid) return Error{rid.error()};
  std::optional<std::vector<std::uint8_t>> bytes;
  const bool found = plugin.resources.update(rid.value(), call.page, [&](EntryState& state) {
    auto* body = std::get_if<Body>(&state);
    if (body == nullptr) return true;
    bytes = std::move(body->bytes);
    return false;
  });
  if (!found || !bytes) return error(no_resource(rid.value()));
  return keep_bytes ? ordered_json::binary(std::move(*bytes)) : ordered_json(nullptr);
}

}  // namespace

Plugin http(HttpTransport transport) {
  auto plugin = std::make_shared<HttpPlugin>();
  plugin->transport = std::move(transport);
  Plugin result;
  result.name = "http";
  result.handle = [plugin](PluginCall& call) {
    if (call.command == "fetch") {
      call.resolver.answer(describe(*plugin, call));
    } else if (call.command == "fetch_send") {
      send(plugin, call);
    } else if (call.command == "fetch_cancel") {
      call.resolver.answer(cancel(*plugin, call));
    } else if (call.command == "fetch_read_body") {
      call.resolver.answer(take_body(*plugin, call, true));
    } else if (call.command == "fetch_cancel_body") {
      call.resolver.answer(take_body(*plugin, call, false));
    } else {
      return false;
    }
    return true;
  };
  return result;
}

}  // namespace nuvik::framework::plugins
