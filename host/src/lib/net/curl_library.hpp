#pragma once

#include <curl/curl.h>

#include "framework/result.hpp"

namespace nuvik::net::detail {

// The libcurl entry points the HTTP client uses, resolved at run time. Linked into the
// executable, libcurl and what it brings (TLS, LDAP, Kerberos, SSH) are loaded and bound
// before main on every start, and every library loaded after them searches past them: that
// delays the window by several milliseconds though nothing reaches the network until the
// page asks. Loaded with the first client instead.
struct CurlLibrary {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_share_init) share_init;
  decltype(&curl_share_setopt) share_setopt;
  decltype(&curl_share_cleanup) share_cleanup;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_url) url;
  decltype(&curl_url_set) url_set;
  decltype(&curl_url_strerror) url_strerror;
  decltype(&curl_url_cleanup) url_cleanup;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_timeout) multi_timeout;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_cleanup) multi_cleanup;
};

// The library, loaded and initialised once, on first use, from any thread; an error when it
// or one of its entry points is missing or its initialisation failed.
Result<const CurlLibrary*> load_curl();

// The loaded library, for code that runs only once `load_curl` succeeded (every handle it
// is given comes from the library); a process where it cannot be loaded ends here.
const CurlLibrary& curl();

}  // namespace nuvik::net::detail
