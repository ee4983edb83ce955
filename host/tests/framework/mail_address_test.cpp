/*
 * Checks without_mail_attachments from both sides: one table of mailto addresses that lose fields,
 * and one of addresses that must come back unchanged. What decides is a field's name, once decoded
 * and trimmed, not its value.
 */
#include "framework/mail_address.hpp"

#include <gtest/gtest.h>

namespace nuvik::framework {
namespace {

TEST(MailAddress, FieldsThatAttachLocalFilesAreDropped) {
  struct Case {
    const char* address;
    const char* opened;
  };
  // The name is compared without regard to case and after repeated decoding: %2561ttach becomes
  // %61ttach, then attach. A plus sign or %20 beside it counts as blank. The ? goes too once no
  // field is left, and a # does not end the search.
  const Case cases[] = {
      {"mailto:a@b.test?attach=/etc/passwd", "mailto:a@b.test"},
      {"mailto:a@b.test?attachment=file:///home/me/.ssh/id_rsa", "mailto:a@b.test"},
      {"mailto:a@b.test?subject=Hi&attach=/etc/passwd&body=x", "mailto:a@b.test?subject=Hi&body=x"},
      {"mailto:a@b.test?attach=/a&attachment=/b&attach=/c", "mailto:a@b.test"},
      {"MAILTO:a@b.test?ATTACH=/x&Subject=y", "MAILTO:a@b.test?Subject=y"},
      {"mailto:a@b.test?AttachMent=/x", "mailto:a@b.test"},
      {"mailto:a@b.test?%61ttach=/x", "mailto:a@b.test"},
      {"mailto:a@b.test?%41TTACHMENT=%2Fetc%2Fpasswd", "mailto:a@b.test"},
      {"mailto:a@b.test?%2561ttach=/x", "mailto:a@b.test"},
      {"mailto:a@b.test?attach+=/x", "mailto:a@b.test"},
      {"mailto:a@b.test?%20attach%20=/x", "mailto:a@b.test"},
      {"mailto:a@b.test?attach", "mailto:a@b.test"},
      {"mailto:a@b.test#?attach=/x", "mailto:a@b.test#"},
      {"mailto:a@b.test?subject=x#y&attach=/x", "mailto:a@b.test?subject=x#y"},
      {"mailto:?to=a@b.test&attach=/x&cc=c@d.test", "mailto:?to=a@b.test&cc=c@d.test"},
  };
  for (const Case& c : cases) EXPECT_EQ(without_mail_attachments(c.address), c.opened) << c.address;
}

TEST(MailAddress, EverythingElseIsKeptAsItIs) {
  // A bare ?, a lone % and percent-encoded text survive, so kept fields are not rewritten. Longer
  // names such as attachments do not match, and addresses of other schemes are left alone.
  for (const char* address : {
           "mailto:a@b.test",
           "mailto:a@b.test?",
           "mailto:a@b.test?subject=attach%3D%2Fx&body=attachment=/etc/passwd",
           "mailto:a@b.test?attached=1&attachments=2&xattach=3",
           "mailto:a@b.test?subject=%E4%BD%A0%E5%A5%BD&body=%",
           "mailto:attach@b.test",
           "https://x.test/?attach=/etc/passwd",
           "tel:+123?attach=/x",
           "mailt:a@b.test?attach=/x",
       }) {
    EXPECT_EQ(without_mail_attachments(address), address);
  }
}

}  // namespace
}  // namespace nuvik::framework
