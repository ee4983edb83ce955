#include "lib/net/curl_library.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

namespace nuvik::net::detail {
namespace {

constexpr char kLibraryName[] = "libcurl.so.4";

// The entry point `name` into `slot`; false when the library lacks it.
template <class Function>
bool resolve(void* library, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(dlsym(library, name));
  return slot != nullptr;
}

Result<CurlLibrary> open_library() {
  // Kept for the life of the process: handles of it outlive any one client.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return error(std::string("cannot load ") + kLibraryName + ": " + (why != nullptr ? why : "unknown reason"));
  }
  CurlLibrary api{};
  const bool complete =
      resolve(library, "curl_global_init", api.global_init) && resolve(library, "curl_easy_strerror", api.easy_strerror) &&
      resolve(library, "curl_share_init", api.share_init) && resolve(library, "curl_share_setopt", api.share_setopt) &&
      resolve(library, "curl_share_cleanup", api.share_cleanup) && resolve(library, "curl_easy_init", api.easy_init) &&
      resolve(library, "curl_easy_setopt", api.easy_setopt) && resolve(library, "curl_easy_getinfo", api.easy_getinfo) &&
      resolve(library, "curl_easy_cleanup", api.easy_cleanup) && resolve(library, "curl_slist_append", api.slist_append) &&
      resolve(library, "curl_slist_free_all", api.slist_free_all) && resolve(library, "curl_url", api.url) &&
      resolve(library, "curl_url_set", api.url_set) && resolve(library, "curl_url_strerror", api.url_strerror) &&
      resolve(library, "curl_url_cleanup", api.url_cleanup) && resolve(library, "curl_multi_init", api.multi_init) &&
      resolve(library, "curl_multi_add_handle", api.multi_add_handle) &&
      resolve(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
      resolve(library, "curl_multi_perform", api.multi_perform) && resolve(library, "curl_multi_poll", api.multi_poll) &&
      resolve(library, "curl_multi_timeout", api.multi_timeout) &&
      resolve(library, "curl_multi_wakeup", api.multi_wakeup) &&
      resolve(library, "curl_multi_info_read", api.multi_info_read) &&
      resolve(library, "curl_multi_cleanup", api.multi_cleanup);
  if (!complete) return error(std::string(kLibraryName) + " lacks an entry point the HTTP client uses");
  if (const CURLcode status = api.global_init(CURL_GLOBAL_DEFAULT); status != CURLE_OK) {
    return error(std::string("initialising libcurl failed: ") + api.easy_strerror(status));
  }
  return api;
}

}  // namespace

Result<const CurlLibrary*> load_curl() {
  static std::once_flag once;
  static Result<CurlLibrary> loaded = error("not loaded");
  std::call_once(once, [] { loaded = open_library(); });
  if (!loaded) return error(loaded.error());
  return &loaded.value();
}

const CurlLibrary& curl() {
  auto loaded = load_curl();
  if (!loaded) {
    std::cerr << "the HTTP client's library is missing: " << loaded.error() << std::endl;
    std::abort();
  }
  return *loaded.value();
}

}  // namespace nuvik::net::detail
