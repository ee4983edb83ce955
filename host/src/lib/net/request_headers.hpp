#pragma once

#include <string_view>

namespace nuvik::net {

// A header name is an HTTP token: letters, digits and !#$%&'*+-.^_`|~, at least one.
bool is_header_name(std::string_view name);

// A value that cannot split the request: no control character but TAB, and no DEL.
bool is_header_value_allowed(std::string_view value);

// The request headers the Fetch standard keeps away from pages: those that shape the
// connection or the message framing (Host, Connection, Content-Length, Transfer-Encoding, ...),
// cookies and origin facts, names starting "proxy-" or "sec-", and a method override naming
// CONNECT, TRACE or TRACK. Names compare ASCII case-insensitively.
bool is_forbidden_request_header(std::string_view name, std::string_view value);

}  // namespace nuvik::net
