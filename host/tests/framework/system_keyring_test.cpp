// The desktop's keyring (needs the session bus and keyring of scripts/desktop-session.sh).
// A test program, so it may make its own Qt application.
#include "framework/credential_store.hpp"
#include "framework/qt/system_keyring.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace nuvik::framework {
namespace {

// At start-up the web engine holds the main thread for a while right after the keyring
// read starts: the read goes on meanwhile, so its answer is there once the thread is free.
TEST(SystemKeyring, ReadGoesOnWhileTheMainThreadIsBusy) {
  int argc = 1;
  char name[] = "system_keyring_test";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  const auto keyring = detail::system_keyring();
  std::optional<KeyringRead> answer;
  keyring->read("nuvik-system-keyring-test", [&](KeyringRead read) { answer = std::move(read); });
  std::this_thread::sleep_for(KEYRING_READ_TIMEOUT);
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->outcome, KeyringRead::Outcome::Missing) << answer->text;
}

}  // namespace
}  // namespace nuvik::framework
