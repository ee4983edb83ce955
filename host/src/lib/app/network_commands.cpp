#include "framework/args.hpp"
#include "lib/app/command_bodies.hpp"
#include "lib/net/fetch_avatar.hpp"
#include "lib/net/sso_http.hpp"

namespace nuvik::app::commands {

using framework::CommandCall;

Answer sso_http(const CommandServices& services, const CommandCall& call) {
  auto argument = framework::read_json(call, "request");
  if (!argument) return Error{argument.error()};
  // A request that does not decode is an argument error of the command, like any other.
  auto request = net::sso_request_from_json(argument.value());
  if (!request) return error(framework::argument_error(call.name, "request", request.error()));
  auto response = net::sso_http(request.value(), services.account_server_host, services.http_client);
  if (!response) return Error{response.error()};
  return net::to_json(response.value());
}

Answer fetch_avatar(const CommandServices& services, const CommandCall& call) {
  auto url = framework::read_text(call, "url");
  if (!url) return Error{url.error()};
  auto avatar = net::fetch_avatar(url.value(), services.account_server_host, services.http_client);
  if (!avatar) return Error{avatar.error()};
  return net::to_json(avatar.value());
}

}  // namespace nuvik::app::commands
