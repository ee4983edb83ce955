#include "lib/net/network_loop.hpp"

#include "lib/net/curl_library.hpp"

namespace nuvik::net::detail {
namespace {

// The longest wait between two looks at the transfers when libcurl names no sooner time;
// new work and the end of the loop wake it at once.
constexpr long kIdleWaitMs = 60'000;

}  // namespace

Result<std::unique_ptr<NetworkLoop>> NetworkLoop::create() {
  CURLM* multi = curl().multi_init();
  if (multi == nullptr) return error("building the HTTP client failed: no multi handle");
  auto loop = std::unique_ptr<NetworkLoop>(new NetworkLoop(multi));
  loop->thread_ = std::thread([raw = loop.get()] { raw->run(); });
  return loop;
}

NetworkLoop::NetworkLoop(CURLM* multi) : multi_(multi) {}

NetworkLoop::~NetworkLoop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl().multi_wakeup(multi_);
  thread_.join();
  curl().multi_cleanup(multi_);
}

void NetworkLoop::post(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  curl().multi_wakeup(multi_);
}

void NetworkLoop::add(CURL* easy, Finished finished) {
  if (const CURLMcode code = curl().multi_add_handle(multi_, easy); code != CURLM_OK) {
    finished(CURLE_FAILED_INIT);
    return;
  }
  running_.emplace(easy, std::move(finished));
}

// True once the loop is to end.
bool NetworkLoop::run_posted() {
  std::vector<std::function<void()>> tasks;
  bool stopping = false;
  {
    const std::lock_guard lock(mutex_);
    tasks.swap(posted_);
    stopping = stopping_;
  }
  for (auto& task : tasks) task();
  return stopping;
}

void NetworkLoop::end(CURL* easy, CURLcode code) {
  curl().multi_remove_handle(multi_, easy);
  const auto found = running_.find(easy);
  if (found == running_.end()) return;
  Finished finished = std::move(found->second);
  running_.erase(found);
  finished(code);
}

void NetworkLoop::end_finished_transfers() {
  int queued = 0;
  while (CURLMsg* message = curl().multi_info_read(multi_, &queued)) {
    if (message->msg == CURLMSG_DONE) end(message->easy_handle, message->data.result);
  }
}

void NetworkLoop::run() {
  while (!run_posted()) {
    int active = 0;
    curl().multi_perform(multi_, &active);
    end_finished_transfers();
    long wait_ms = -1;
    curl().multi_timeout(multi_, &wait_ms);
    if (wait_ms < 0 || wait_ms > kIdleWaitMs) wait_ms = kIdleWaitMs;
    curl().multi_poll(multi_, nullptr, 0, static_cast<int>(wait_ms), nullptr);
  }
  // What was posted last may have started transfers; they end with the rest.
  run_posted();
  while (!running_.empty()) end(running_.begin()->first, CURLE_ABORTED_BY_CALLBACK);
}

}  // namespace nuvik::net::detail
