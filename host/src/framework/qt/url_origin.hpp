#pragma once

#include <string>

namespace nuvik::framework::detail {

// The origin of a document at `url`, serialised as "scheme://host[:port]": a blob: URL has
// the origin of the URL inside it; a URL without a host (about:, data:, a file) has an
// opaque origin, "null", which equals no other.
std::string url_origin(const std::string& url);

}  // namespace nuvik::framework::detail
