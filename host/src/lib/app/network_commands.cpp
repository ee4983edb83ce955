#include "framework/args.hpp"
#include "lib/app/command_bodies.hpp"
#include "lib/net/fetch_avatar.hpp"
#include "lib/net/sso_http.hpp"

#include <memory>

namespace nuvik::app::commands {

using framework::CommandCall;

namespace {

// Where a network command's result goes: the reply is built and answered on a worker, so the
// network thread only hands it over. Building it abnormally answers the failure's description.
template <class T>
std::function<void(Result<T>)> answer_on_worker(const std::shared_ptr<CommandCall>& call) {
  return [call](Result<T> result) {
    call->app.spawn(
        [call, result = std::move(result)]() mutable {
          if (!result) return call->resolver.reject(result.error());
          call->resolver.resolve(net::to_json(std::move(result.value())));
        },
        [call](const std::string& description) { call->resolver.reject(description); });
  };
}

}  // namespace

void sso_http(const CommandServices& services, const std::shared_ptr<CommandCall>& call) {
  auto argument = framework::read_json(*call, "request");
  if (!argument) return call->resolver.reject(argument.error());
  // A request that does not decode is an argument error of the command, like any other.
  auto request = net::sso_request_from_json(argument.value());
  if (!request) return call->resolver.reject(framework::argument_error(call->name, "request", request.error()));
  net::sso_http(request.value(), services.allow_rule, services.http_client, answer_on_worker<net::SsoResponse>(call));
}

void fetch_avatar(const CommandServices& services, const std::shared_ptr<CommandCall>& call) {
  auto url = framework::read_text(*call, "url");
  if (!url) return call->resolver.reject(url.error());
  net::fetch_avatar(url.value(), services.allow_rule, services.http_client, answer_on_worker<net::AvatarResponse>(call));
}

}  // namespace nuvik::app::commands
