#pragma once

#include <string>
#include <string_view>

namespace nuvik::framework {

// A mailto: address without its "attach" and "attachment" fields, which mail programs read
// as local files to attach: a page's link could otherwise mail a file of the user's away.
// Field names count however they are written: in any letter case, percent-encoded, with a
// "+" or surrounding spaces. Everything after the first "?" is read as fields, a "#" too, as
// a mail program that knows no fragment reads it. Other fields and addresses of other
// schemes are kept as they are.
std::string without_mail_attachments(std::string_view address);

}  // namespace nuvik::framework
