/*
 * Plays the desktop portal's side of a screen cast on its own bus connection, so that a test can
 * script the answers and read back the calls. The constructor connects, registers the object
 * tables, takes the bus name and only then starts a thread; until the destructor joins it, that
 * thread alone uses the connection. The handlers run there: CreateSession, SelectSources and Start
 * return a request path first and send their outcome afterwards as a Response signal on it. The
 * test's thread asks for work through an eventfd and an atomic flag, and reads the session path
 * under a mutex.
 */
#include "fake_screencast_portal.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

namespace nuvik::testing {

// The handlers get its address as userdata, so it must stay in place and outlive the bus slots.
// The script is set before the thread starts and only read afterwards.
struct FakeScreenCastPortal::State {
  sd_bus* bus = nullptr;
  PortalScript script;
  std::shared_ptr<EventLog> log;
  int remote_fd = -1;
  // Guards session_path, which the serving thread writes and the test's thread reads.
  std::mutex mutex;
  std::string session_path;
  unsigned starts = 0;
  std::atomic<bool> close_session_asked{false};
  // One per registered table, null until its registration succeeds.
  sd_bus_slot* slots[3] = {nullptr, nullptr, nullptr};
};

namespace {

using State = FakeScreenCastPortal::State;

State& state_of(void* userdata) { return *static_cast<State*>(userdata); }

// The path the portal documents for an object of the caller's: its unique name without the
// colon, dots as underscores.
std::string path_for(sd_bus_message* call, const char* kind, const std::string& token) {
  // Sender ":1.42" becomes "1_42", so kind "request" and token "t1" end the path in
  // "/request/1_42/t1".
  std::string sender = sd_bus_message_get_sender(call);
  sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string("/org/freedesktop/portal/desktop/") + kind + "/" + sender + "/" + token;
}

// An a{sv} read into texts by key: strings as they are, numbers in decimal, booleans as words.
std::map<std::string, std::string> read_options(sd_bus_message* message) {
  std::map<std::string, std::string> options;
  if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0) return options;
  // Zero marks the end of the array and a negative result a failure; both end the loop.
  while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
    const char* key = nullptr;
    const char* contents = nullptr;
    char type = 0;
    sd_bus_message_read(message, "s", &key);
    // Entering a variant takes the signature of its contents, which peeking gives without moving
    // the read position.
    sd_bus_message_peek_type(message, &type, &contents);
    const std::string held = contents == nullptr ? "" : contents;
    std::string text = "?";
    sd_bus_message_enter_container(message, 'v', contents);
    if (held == "s" || held == "o") {
      const char* value = nullptr;
      sd_bus_message_read_basic(message, held[0], &value);
      text = value;
    } else if (held == "u") {
      std::uint32_t value = 0;
      sd_bus_message_read_basic(message, 'u', &value);
      text = std::to_string(value);
    } else if (held == "b") {
      int value = 0;
      sd_bus_message_read_basic(message, 'b', &value);
      text = value != 0 ? "true" : "false";
    } else {
      // A container can't be left with unread contents, so a value of another type is skipped and
      // its text stays "?".
      sd_bus_message_skip(message, held.c_str());
    }
    // Leaves the variant, then the dictionary entry, which brings the next entry up.
    sd_bus_message_exit_container(message);
    sd_bus_message_exit_container(message);
    options[key] = text;
  }
  sd_bus_message_exit_container(message);
  return options;
}

// Sends Response(code, results) on `request`; `results` appends the a{sv}'s entries.
void respond(State& state, const std::string& request, std::uint32_t code,
             const std::function<void(sd_bus_message*)>& results) {
  sd_bus_message* signal = nullptr;
  sd_bus_message_new_signal(state.bus, &signal, request.c_str(), "org.freedesktop.portal.Request", "Response");
  sd_bus_message_append(signal, "u", code);
  sd_bus_message_open_container(signal, 'a', "{sv}");
  results(signal);
  sd_bus_message_close_container(signal);
  // No reply is expected to a signal, hence the null cookie. The bus keeps its own reference while
  // it needs the message, so ours can go at once.
  sd_bus_send(state.bus, signal, nullptr);
  sd_bus_message_unref(signal);
}

// Answers a request call with its handle, the path its handle_token names.
std::string reply_with_request(sd_bus_message* call, const std::map<std::string, std::string>& options) {
  // The token is required: at() throws when the caller sent none.
  const std::string request = path_for(call, "request", options.at("handle_token"));
  sd_bus_reply_method_return(call, "o", request.c_str());
  return request;
}

int create_session(sd_bus_message* call, void* userdata, sd_bus_error*) {
  State& state = state_of(userdata);
  const auto options = read_options(call);
  const std::string session = path_for(call, "session", options.at("session_handle_token"));
  {
    // Stored before anything is answered, so a test that has seen the reply can already read the
    // path.
    const std::lock_guard lock(state.mutex);
    state.session_path = session;
  }
  state.log->add("CreateSession " + session);
  // The reply must go out before the signal: one connection's messages arrive in order, so the
  // caller knows the request path by the time Response comes.
  const std::string request = reply_with_request(call, options);
  respond(state, request, 0, [&](sd_bus_message* results) {
    sd_bus_message_append(results, "{sv}", "session_handle", "s", session.c_str());
  });
  // A positive result tells sd-bus the call is dealt with; the reply has already been sent by
  // hand.
  return 1;
}

int select_sources(sd_bus_message* call, void* userdata, sd_bus_error*) {
  State& state = state_of(userdata);
  const char* session = nullptr;
  // Arguments are read in sequence, so the session path has to come off before the options.
  sd_bus_message_read(call, "o", &session);
  auto options = read_options(call);
  const std::string request = reply_with_request(call, options);
  options.erase("handle_token");
  std::string text = "SelectSources";
  // The map is sorted by key, so the text doesn't depend on the order sent: types=1 and
  // multiple=false give "SelectSources multiple=false types=1".
  for (const auto& [key, value] : options) text += " " + key + "=" + value;
  state.log->add(text);
  respond(state, request, 0, [](sd_bus_message*) {});
  return 1;
}

int start(sd_bus_message* call, void* userdata, sd_bus_error*) {
  State& state = state_of(userdata);
  const char* session = nullptr;
  const char* parent = nullptr;
  sd_bus_message_read(call, "os", &session, &parent);
  const auto options = read_options(call);
  const std::string request = reply_with_request(call, options);
  state.log->add(std::string("Start parent=") + parent);
  // The caller has its request path by now, but no Response follows.
  if (state.script.start_waits) return 1;
  // Counted before the code is looked at, so a refused Start uses up a number too. The first
  // answered one gets "token-1".
  const std::string token = "token-" + std::to_string(++state.starts);
  respond(state, request, state.script.start_code, [&](sd_bus_message* results) {
    if (state.script.start_code != 0) return;
    // Opens, from the outside in, the entry, its variant, the array of streams and the struct of
    // the single stream; the four closes below undo them in reverse.
    sd_bus_message_open_container(results, 'e', "sv");
    sd_bus_message_append(results, "s", "streams");
    sd_bus_message_open_container(results, 'v', "a(ua{sv})");
    sd_bus_message_open_container(results, 'a', "(ua{sv})");
    sd_bus_message_open_container(results, 'r', "ua{sv}");
    sd_bus_message_append(results, "u", state.script.node_id);
    // The 1 after the signature is the number of entries in the stream's property array.
    sd_bus_message_append(results, "a{sv}", 1, "source_type", "u", 1u);
    sd_bus_message_close_container(results);
    sd_bus_message_close_container(results);
    sd_bus_message_close_container(results);
    sd_bus_message_close_container(results);
    sd_bus_message_append(results, "{sv}", "restore_token", "s", token.c_str());
  });
  return 1;
}

int open_pipewire_remote(sd_bus_message* call, void* userdata, sd_bus_error*) {
  State& state = state_of(userdata);
  state.log->add("OpenPipeWireRemote");
  // sd-bus duplicates the descriptor into the message, so the state keeps its own, and each caller
  // gets the same inode that remote_inode() reports.
  return sd_bus_reply_method_return(call, "h", state.remote_fd);
}

int close_request(sd_bus_message* call, void* userdata, sd_bus_error*) {
  // One handler serves all request paths, so the logged path tells which request was closed.
  state_of(userdata).log->add(std::string("Request.Close ") + sd_bus_message_get_path(call));
  return sd_bus_reply_method_return(call, "");
}

int close_session(sd_bus_message* call, void* userdata, sd_bus_error*) {
  state_of(userdata).log->add(std::string("Session.Close ") + sd_bus_message_get_path(call));
  return sd_bus_reply_method_return(call, "");
}

int get_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userdata,
                 sd_bus_error*) {
  const PortalScript& script = state_of(userdata).script;
  const std::string name = property;
  // The last branch answers AvailableCursorModes, the one other property in the table.
  const std::uint32_t value = name == "version"                ? script.version
                              : name == "AvailableSourceTypes" ? script.source_types
                                                               : script.cursor_modes;
  return sd_bus_message_append(reply, "u", value);
}

// The offset 0 in the property entries hands userdata on unchanged, which state_of() relies on.
// The unprivileged flag lets ordinary bus clients call the methods.
const sd_bus_vtable kScreenCast[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("version", "u", get_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AvailableSourceTypes", "u", get_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AvailableCursorModes", "u", get_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("CreateSession", "a{sv}", "o", create_session, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SelectSources", "oa{sv}", "o", select_sources, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Start", "osa{sv}", "o", start, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("OpenPipeWireRemote", "oa{sv}", "h", open_pipewire_remote, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};
// Registered as a fallback, so it answers on any path below the request prefix without an object
// being added per request; kSession works the same way.
const sd_bus_vtable kRequest[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Close", "", "", close_request, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable kSession[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Close", "", "", close_session, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

// Each early return leaves ready_ false and no thread running; the destructor releases whatever
// had been set up.
FakeScreenCastPortal::FakeScreenCastPortal(const std::string& bus_address, PortalScript script)
    : state_(std::make_unique<State>()) {
  state_->script = script;
  state_->log = log_;
  // An empty memory file is enough to pass around: it has an inode to compare, and nothing here
  // speaks PipeWire on it.
  state_->remote_fd = memfd_create("fake-pipewire-remote", MFD_CLOEXEC);
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return;
  state_->bus = bus;
  if (sd_bus_set_address(bus, bus_address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    return;
  }
  State* userdata = state_.get();
  // The objects are in place before the name is requested, so whoever finds the name finds them
  // too. With flags 0 the request fails if the name already has an owner.
  if (sd_bus_add_object_vtable(bus, &state_->slots[0], "/org/freedesktop/portal/desktop",
                               "org.freedesktop.portal.ScreenCast", kScreenCast, userdata) < 0 ||
      sd_bus_add_fallback_vtable(bus, &state_->slots[1], "/org/freedesktop/portal/desktop/request",
                                 "org.freedesktop.portal.Request", kRequest, nullptr, userdata) < 0 ||
      sd_bus_add_fallback_vtable(bus, &state_->slots[2], "/org/freedesktop/portal/desktop/session",
                                 "org.freedesktop.portal.Session", kSession, nullptr, userdata) < 0 ||
      sd_bus_request_name(bus, "org.freedesktop.portal.Desktop", 0) < 0) {
    return;
  }
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  ready_ = wake_fd_ >= 0 && state_->remote_fd >= 0;
  if (ready_) thread_ = std::thread([this] { run(); });
}

FakeScreenCastPortal::~FakeScreenCastPortal() {
  if (thread_.joinable()) {
    // The eventfd adds up what is written: a pending close of 1 and this 2 read as 3, so Closed is
    // still emitted before the thread ends.
    const std::uint64_t quit = 2;
    const ssize_t written = write(wake_fd_, &quit, sizeof quit);
    static_cast<void>(written);
    thread_.join();
  }
  if (wake_fd_ >= 0) close(wake_fd_);
  // Each slot holds a reference to the bus, so the slots go before the bus itself. Unreferencing a
  // null slot does nothing.
  for (sd_bus_slot* slot : state_->slots) sd_bus_slot_unref(slot);
  if (state_->bus != nullptr) sd_bus_flush_close_unref(state_->bus);
  if (state_->remote_fd >= 0) close(state_->remote_fd);
}

std::string FakeScreenCastPortal::session_path() {
  const std::lock_guard lock(state_->mutex);
  return state_->session_path;
}

ino_t FakeScreenCastPortal::remote_inode() const {
  struct stat status {};
  fstat(state_->remote_fd, &status);
  return status.st_ino;
}

void FakeScreenCastPortal::close_session() {
  // The flag is set before the wake-up, so the woken thread finds it. The signal itself is left to
  // that thread, as the connection must not be used from two at once.
  state_->close_session_asked.store(true);
  const std::uint64_t asked = 1;
  const ssize_t written = write(wake_fd_, &asked, sizeof asked);
  static_cast<void>(written);
}

// Serves the bus until woken with 2; woken with 1, emits Closed on the session first.
void FakeScreenCastPortal::run() {
  sd_bus* bus = state_->bus;
  while (true) {
    // Drained before polling: sd-bus may hold messages it has already read from the socket, and
    // poll would not report those.
    while (sd_bus_process(bus, nullptr) > 0) {
    }
    pollfd watched[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}, {wake_fd_, POLLIN, 0}};
    poll(watched, 2, -1);
    // Only the bus woke the loop, so go back and process it.
    if ((watched[1].revents & POLLIN) == 0) continue;
    std::uint64_t count = 0;
    if (read(wake_fd_, &count, sizeof count) != sizeof count) continue;
    if (state_->close_session_asked.exchange(false)) {
      sd_bus_emit_signal(bus, session_path().c_str(), "org.freedesktop.portal.Session", "Closed", "a{sv}", 0);
      // Pushed out now, because the thread may return before it processes the bus again.
      sd_bus_flush(bus);
    }
    if (count >= 2) return;
  }
}

}  // namespace nuvik::testing
