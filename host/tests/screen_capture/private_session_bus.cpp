#include "private_session_bus.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

extern char** environ;

namespace nuvik::testing {

namespace {

constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  char folder[] = "/tmp/nuvik-bus-XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  folder_ = folder;
  const std::filesystem::path config = folder_ / "bus.conf";
  std::ofstream(config) << kConfig;

  int address_pipe[2];
  if (pipe2(address_pipe, O_CLOEXEC) != 0) return;
  // The daemon gets the pipe's writing end as its descriptor 3, and nothing else of the test's.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, address_pipe[1], 3);
  // Its complaints (as root it cannot raise its descriptor limit) go to a log beside its config.
  const std::string log = (folder_ / "bus.log").string();
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string config_option = "--config-file=" + config.string();
  std::vector<char*> arguments = {const_cast<char*>("dbus-daemon"),       config_option.data(),
                                  const_cast<char*>("--nofork"),          const_cast<char*>("--nopidfile"),
                                  const_cast<char*>("--print-address=3"), nullptr};
  const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(address_pipe[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(address_pipe[0]);
    return;
  }
  // The daemon writes its address, then a newline, once it listens.
  char c = 0;
  while (read(address_pipe[0], &c, 1) == 1 && c != '\n') address_ += c;
  close(address_pipe[0]);
}

PrivateSessionBus::~PrivateSessionBus() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

}  // namespace nuvik::testing
