#include "fixture_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace nuvik::net::testing_support {

namespace {

// A listening socket on 127.0.0.1 and a free port; the port stays 0 when that fails.
int listen_on_loopback(int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (bind(listener, generic, length) == 0 && listen(listener, 128) == 0 && getsockname(listener, generic, &length) == 0) {
    port = ntohs(address.sin_port);
  }
  return listener;
}

// A connection waiting on `listener` within 20 ms, or -1.
int accept_soon(int listener) {
  pollfd waiting{listener, POLLIN, 0};
  if (poll(&waiting, 1, 20) <= 0) return -1;
  return accept(listener, nullptr, nullptr);
}

std::string loopback_url(int port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace

std::vector<std::string> SeenRequest::values(const std::string& name) const {
  std::vector<std::string> found;
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) found.push_back(value);
  }
  return found;
}

FixtureServer::FixtureServer() : server_(std::make_unique<httplib::Server>()) {}

FixtureServer::FixtureServer(const std::string& certificate_file, const std::string& key_file)
    : server_(std::make_unique<httplib::SSLServer>(certificate_file.c_str(), key_file.c_str())) {}

FixtureServer::~FixtureServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void FixtureServer::on(const std::string& path, Handler handler) {
  auto recording = [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    {
      const std::lock_guard lock(mutex_);
      seen_.push_back({request.method, request.path, {request.headers.begin(), request.headers.end()}, request.body});
    }
    handler(request, response);
  };
  server_->Get(path, recording);
  server_->Post(path, recording);
  server_->Put(path, recording);
  server_->Patch(path, recording);
  server_->Delete(path, recording);
}

void FixtureServer::start() {
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string FixtureServer::url(const std::string& path) const { return loopback_url(port_, path); }

std::vector<SeenRequest> FixtureServer::seen() const {
  const std::lock_guard lock(mutex_);
  return seen_;
}

RawServer::RawServer(std::string response) : response_(std::move(response)) {
  listener_ = listen_on_loopback(port_);
  if (port_ != 0) thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  close(listener_);
}

void RawServer::serve() {
  while (!stopping_) {
    const int connection = accept_soon(listener_);
    if (connection < 0) continue;
    std::string request;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    while (request.size() < wanted) {
      const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
      const auto head_end = request.find("\r\n\r\n");
      if (wanted == std::string::npos && head_end != std::string::npos) {
        std::size_t body_length = 0;
        std::string lower = request.substr(0, head_end);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (const auto field = lower.find("\r\ncontent-length:"); field != std::string::npos) {
          body_length = std::stoul(lower.substr(field + 18));
        }
        wanted = head_end + 4 + body_length;
      }
    }
    {
      const std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    send(connection, response_.data(), response_.size(), MSG_NOSIGNAL);
    close(connection);
  }
}

std::string RawServer::url(const std::string& path) const { return loopback_url(port_, path); }

std::vector<std::string> RawServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

SilentServer::SilentServer() {
  listener_ = listen_on_loopback(port_);
  if (port_ != 0) thread_ = std::thread([this] { serve(); });
}

SilentServer::~SilentServer() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  for (const int connection : connections_) close(connection);
  close(listener_);
}

void SilentServer::serve() {
  while (!stopping_) {
    const int connection = accept_soon(listener_);
    if (connection < 0) continue;
    connections_.push_back(connection);
    ++accepted_;
  }
}

std::string SilentServer::url(const std::string& path) const { return loopback_url(port_, path); }

DripServer::DripServer() {
  listener_ = listen_on_loopback(port_);
  if (port_ != 0) thread_ = std::thread([this] { serve(); });
}

DripServer::~DripServer() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  for (std::thread& connection : connections_) connection.join();
  close(listener_);
}

void DripServer::serve() {
  while (!stopping_) {
    const int connection = accept_soon(listener_);
    if (connection >= 0) connections_.emplace_back([this, connection] { drip(connection); });
  }
}

void DripServer::drip(int connection) const {
  // The request is read first, so that the client is waiting for its answer.
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
    const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  std::string response = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n";
  response.resize(response.size() + 100000, 'x');
  for (std::size_t sent = 0; sent < response.size() && !stopping_; ++sent) {
    if (send(connection, &response[sent], 1, MSG_NOSIGNAL) != 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  close(connection);
}

std::string DripServer::url(const std::string& path) const { return loopback_url(port_, path); }

TestCertificates::TestCertificates(const std::string& host_name) {
  std::string pattern = (std::filesystem::temp_directory_path() / "nuvik-tls-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  folder_ = pattern;
  std::ofstream(folder_ + "/san.ext") << "subjectAltName=DNS:" << host_name << "\n";
  const std::string in = "cd '" + folder_ + "' && ";
  const std::string quiet = " >/dev/null 2>&1";
  ok_ = std::system((in + "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 1 "
                          "-subj '/CN=Nuvik test CA'" + quiet).c_str()) == 0 &&
        std::system((in + "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=" +
                     host_name + "'" + quiet).c_str()) == 0 &&
        std::system((in + "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
                          "-out server.pem -days 1 -extfile san.ext" + quiet).c_str()) == 0;
}

TestCertificates::~TestCertificates() {
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

}  // namespace nuvik::net::testing_support
