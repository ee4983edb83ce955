#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "framework/result.hpp"

namespace nuvik::net::detail {

// One thread that drives every transfer of a client through one libcurl multi handle: a
// transfer that waits for its server costs a socket, not a thread.
class NetworkLoop {
 public:
  // Called on the loop's thread when a transfer ends, with libcurl's result.
  using Finished = std::function<void(CURLcode)>;

  static Result<std::unique_ptr<NetworkLoop>> create();
  // Transfers still running end with CURLE_ABORTED_BY_CALLBACK; tasks posted meanwhile still run.
  ~NetworkLoop();
  NetworkLoop(const NetworkLoop&) = delete;
  NetworkLoop& operator=(const NetworkLoop&) = delete;

  // Runs `task` on the loop's thread, soon; safe from any thread.
  void post(std::function<void()> task);

  // Loop thread only: drives `easy` until it ends, then calls `finished`. The caller keeps
  // the handle alive until then.
  void add(CURL* easy, Finished finished);

 private:
  explicit NetworkLoop(CURLM* multi);
  void run();
  bool run_posted();
  void end_finished_transfers();
  void end(CURL* easy, CURLcode code);

  CURLM* multi_;
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  bool stopping_ = false;
  std::unordered_map<CURL*, Finished> running_;  // loop thread only
  std::thread thread_;
};

}  // namespace nuvik::net::detail
