/*
 * Runs a private pipewire process for a test. start() writes the configuration into a fresh
 * temporary folder, spawns the program with an environment confined to that folder, and blocks
 * until the daemon reports that it listens. The outcome is left in pid_ and failure_: pid_ turns
 * positive only as the last step, after the report has arrived. connect() then opens plain sockets
 * to that daemon, and the destructor stops the process before it removes the folder.
 */
#include "pipewire_test_daemon.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace nuvik::testing {

namespace {

// Client nodes (what a pw_stream is in the daemon), links made on request, and the access
// module, without which a client's objects never become visible to anyone.
constexpr const char* kConfig = R"(context.properties = {
    core.daemon = true
    core.name = pipewire-0
}
context.spa-libs = {
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-access }
]
)";

// The descriptor the daemon writes its socket's path to once it listens.
constexpr int kReadyFd = 3;

}  // namespace

PipeWireTestDaemon::PipeWireTestDaemon() { start(); }

PipeWireTestDaemon::~PipeWireTestDaemon() {
  stop();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

void PipeWireTestDaemon::start() {
  // mkdtemp() replaces the X's in place, so the template has to be a writable string; afterwards
  // it holds the real folder name.
  std::string folder = (std::filesystem::temp_directory_path() / "nuvik-pipewire.XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    failure_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  folder_ = folder;
  socket_ = folder_ / "pipewire-0";
  const std::string config = (folder_ / "pipewire.conf").string();
  // The unnamed stream is closed at the end of this statement, so the configuration is on disk
  // before the daemon is spawned.
  std::ofstream(config) << kConfig;

  int ready[2] = {-1, -1};
  // Close-on-exec keeps both ends out of the daemon; the copy that dup2 makes at kReadyFd does not
  // inherit the flag and stays open there.
  if (pipe2(ready, O_CLOEXEC) != 0) {
    failure_ = std::string("pipe2: ") + std::strerror(errno);
    return;
  }
  // Nothing of the desktop's: its own runtime folder, home and configuration.
  std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + folder_.string(), "HOME=" + folder_.string(),
                                          "XDG_CONFIG_HOME=" + folder_.string(),
                                          "PIPEWIRE_NOTIFICATION_FD=" + std::to_string(kReadyFd)};
  for (const char* name : {"PATH", "PIPEWIRE_DEBUG"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  // These pointers refer into the strings of `environment`, which must not grow or change until
  // the spawn is done.
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = "pipewire";
  std::string config_option = "-c";
  std::string config_path = config;
  std::vector<char*> argv = {program.data(), config_option.data(), config_path.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyFd);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The daemon must hold the only writing end: with this one still open, read() below would never
  // see the end of the pipe if the daemon died.
  close(ready[1]);
  if (spawned != 0) {
    close(ready[0]);
    // posix_spawnp() returns its error number instead of setting errno.
    failure_ = std::string("cannot start pipewire: ") + std::strerror(spawned);
    return;
  }
  // The path comes once the socket listens; the end of the pipe alone means the daemon died.
  std::string said;
  char byte = 0;
  // Stops at the newline rather than at the end of the pipe, which need not come while the daemon
  // lives.
  while (said.find('\n') == std::string::npos) {
    const ssize_t got = read(ready[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    said.push_back(byte);
  }
  close(ready[0]);
  if (said.find('\n') == std::string::npos) {
    // pid_ is not set yet, so stop() would not reap this child.
    waitpid(pid, nullptr, 0);
    failure_ = "pipewire ended before it listened";
    return;
  }
  pid_ = pid;
}

int PipeWireTestDaemon::connect() const {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket_.string();
  // The path needs room for its terminating zero: with Linux's 108-byte sun_path, 107 characters
  // still fit and 108 do not.
  if (path.size() >= sizeof address.sun_path) {
    close(fd);
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void PipeWireTestDaemon::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  // Makes a second call, such as the destructor's after a test's own stop(), return at once
  // instead of signalling a process id that may have been reused.
  pid_ = -1;
}

}  // namespace nuvik::testing
