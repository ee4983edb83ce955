/*
 * Checks url_origin, which reduces a document's address to scheme, host and any port, or to the
 * text null where there is no such origin.
 */
#include "framework/qt/url_origin.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace nuvik::framework::detail {
namespace {

TEST(UrlOrigin, IsTheOriginOfTheDocumentNotTheTextOfItsAddress) {
  // The host is put in lower case, and path, query and fragment go. A blob address takes the
  // origin of the address inside it, while about, data, file and empty addresses give null.
  const std::pair<const char*, const char*> cases[] = {
      {"nuvik://localhost/index.html", "nuvik://localhost"},
      {"nuvik://LOCALHOST/a?b#c", "nuvik://localhost"},
      {"blob:nuvik://localhost/7e1c", "nuvik://localhost"},
      {"http://127.0.0.1:3010/x", "http://127.0.0.1:3010"},
      {"https://example.com/", "https://example.com"},
      {"blob:https://example.com/7e1c", "https://example.com"},
      {"about:blank", "null"},
      {"about:srcdoc", "null"},
      {"data:text/html,<p>", "null"},
      {"file:///tmp/a.html", "null"},
      {"", "null"},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(url_origin(url), origin) << url;
}

}  // namespace
}  // namespace nuvik::framework::detail
