// The desktop's keyring (needs the session bus and keyring of scripts/desktop-session.sh).
// A test program, so it may make its own Qt application.
#include "framework/credential_store.hpp"
#include "framework/qt/system_keyring.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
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
  // Only posted events are delivered here, never the bus's own socket: a read that needs the
  // main thread's event loop gets no further. The bound is generous so a loaded machine passes.
  const auto give_up = std::chrono::steady_clock::now() + 10 * KEYRING_READ_TIMEOUT;
  while (!answer.has_value() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QCoreApplication::sendPostedEvents();
  }
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->outcome, KeyringRead::Outcome::Missing) << answer->text;
}

}  // namespace
}  // namespace nuvik::framework
