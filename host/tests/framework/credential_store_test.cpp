#include "framework/credential_store.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nuvik::framework {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// A keyring whose answers the test hands out: reads answer at once, fail at once, or are
// held until the test answers them (with what the entry held when they were asked);
// writes are accepted or refused. Time passes only when the test says so, or when the
// store waits and nothing is left to answer.
class FakeKeyring : public Keyring {
 public:
  enum class Reads { Answer, Fail, Hold };

  std::optional<std::string> entry;
  Reads reads = Reads::Answer;
  std::optional<std::string> refuse_writes;
  int writes = 0;
  int reads_asked = 0;

  void read(const std::string&, std::function<void(KeyringRead)> done) override {
    ++reads_asked;
    if (reads == Reads::Fail) return done({KeyringRead::Outcome::Failed, "the keyring is locked"});
    if (reads == Reads::Answer) return done(as_read());
    held_.push_back({as_read(), std::move(done)});
  }

  void write(const std::string&, std::string text, std::function<void(Result<Unit>)> done) override {
    ++writes;
    if (refuse_writes) return done(error(*refuse_writes));
    entry = std::move(text);
    done(Unit{});
  }

  void wait(const std::function<bool()>& ready, std::chrono::milliseconds) override {
    if (!ready()) pass_time();
  }

  void after(std::chrono::milliseconds, std::function<void()> task) override { timers_.push_back(std::move(task)); }

  // Every pending timer fires.
  void pass_time() {
    auto due = std::move(timers_);
    timers_.clear();
    for (auto& task : due) task();
  }

  // Every held read answers, late.
  void answer_held() {
    auto held = std::move(held_);
    held_.clear();
    for (auto& [answer, done] : held) done(answer);
  }

  [[nodiscard]] json stored() const { return entry ? json::parse(*entry) : json(); }

 private:
  [[nodiscard]] KeyringRead as_read() const {
    return entry ? KeyringRead{KeyringRead::Outcome::Found, *entry} : KeyringRead{KeyringRead::Outcome::Missing, {}};
  }

  std::vector<std::pair<KeyringRead, std::function<void(KeyringRead)>>> held_;
  std::vector<std::function<void()>> timers_;
};

struct Answer {
  bool answered = false;
  bool ok = false;
  ordered_json value;
};

const json STORED = {{"token", "token-1"},
                     {"passwords", {{"linxiaoyu", "xiaoyu123"}, {"chenhaoran", "haoran123"}}},
                     {"trustCookie", "trust_device=1"}};

class CredentialStoreTest : public testing::Test {
 protected:
  void SetUp() override { keyring_->entry = STORED.dump(); }

  // One change, as the plugin makes them; the answer is filled in whenever it comes.
  std::shared_ptr<Answer> change(const std::function<void(json&)>& edit) {
    auto answer = std::make_shared<Answer>();
    store_.change(app_, edit, Resolver([answer](bool ok, ordered_json value) {
                    *answer = Answer{true, ok, std::move(value)};
                  }));
    return answer;
  }

  static std::function<void(json&)> set(const std::string& key, json value) {
    return [key, value](json& snapshot) { snapshot[key] = value; };
  }

  static std::function<void(json&)> set_password(const std::string& identifier, const std::string& password) {
    return [identifier, password](json& snapshot) { snapshot["passwords"][identifier] = password; };
  }

  std::shared_ptr<FakeKeyring> keyring_ = std::make_shared<FakeKeyring>();
  CredentialStore store_{keyring_};
  App app_;
};

TEST_F(CredentialStoreTest, AMissingEntryIsAnEmptyStoreThatChangesGoStraightInto) {
  keyring_->entry.reset();
  const json empty = {{"token", nullptr}, {"passwords", json::object()}, {"trustCookie", nullptr}};
  EXPECT_EQ(store_.snapshot(app_), empty);
  EXPECT_TRUE(change(set("token", "token-2"))->ok);
  json expected = empty;
  expected["token"] = "token-2";
  EXPECT_EQ(keyring_->stored(), expected);
}

// The keyring cannot be read at start (it fails, or answers only after the wait): the page
// starts empty, its changes are refused as unavailable and nothing is written over the
// entry; once a read succeeds, the changes are merged into what was stored.
struct UnreadableCase {
  const char* name;
  FakeKeyring::Reads first_reads;
  const char* reason;  // what the refusals name
  // Makes the keyring readable again; the next change (or a late answer) then reads it.
  void (*recover)(FakeKeyring& keyring);
  friend void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }
};

class UnreadableAtStart : public CredentialStoreTest, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableAtStart, NothingStoredIsLostAndTheChangesMadeMeanwhileAreMerged) {
  keyring_->reads = GetParam().first_reads;
  EXPECT_EQ(store_.snapshot(app_)["passwords"], json::object());

  std::vector<std::shared_ptr<Answer>> meanwhile = {change(set("token", "token-2")),
                                                    change(set_password("zhoumengqi", "mengqi123"))};
  keyring_->pass_time();
  for (const auto& answer : meanwhile) {
    ASSERT_TRUE(answer->answered);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, "the credential store is unavailable: " + std::string(GetParam().reason) +
                                 "; the change is kept and stored once the store can be read");
  }
  EXPECT_EQ(keyring_->writes, 0);
  EXPECT_EQ(keyring_->stored(), STORED);
  // What the page's next document gets meanwhile: the changes it made.
  EXPECT_EQ(store_.snapshot(app_)["token"], "token-2");

  GetParam().recover(*keyring_);
  auto after = change([](json& snapshot) { snapshot["passwords"].erase("chenhaoran"); });
  EXPECT_TRUE(after->ok);

  json expected = STORED;
  expected["token"] = "token-2";
  expected["passwords"]["zhoumengqi"] = "mengqi123";
  expected["passwords"].erase("chenhaoran");
  EXPECT_EQ(keyring_->stored(), expected);
  EXPECT_EQ(store_.snapshot(app_), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keyring, UnreadableAtStart,
    testing::Values(
        UnreadableCase{"ReadFails", FakeKeyring::Reads::Fail, "the keyring is locked",
                       [](FakeKeyring& keyring) { keyring.reads = FakeKeyring::Reads::Answer; }},
        UnreadableCase{"AnswersAfterTheTimeout", FakeKeyring::Reads::Hold, "it did not answer in time",
                       [](FakeKeyring& keyring) {
                         keyring.answer_held();
                         // The late answer alone stored the changes made meanwhile.
                         EXPECT_EQ(keyring.stored()["passwords"]["zhoumengqi"], "mengqi123");
                         EXPECT_EQ(keyring.stored()["passwords"]["linxiaoyu"], "xiaoyu123");
                         keyring.reads = FakeKeyring::Reads::Answer;
                       }}),
    [](const testing::TestParamInfo<UnreadableCase>& param) { return std::string(param.param.name); });

// The process starts the read before the web engine; the first document takes its answer.
TEST_F(CredentialStoreTest, AReadStartedBeforeTheFirstDocumentServesItAndIsNotRepeated) {
  keyring_->reads = FakeKeyring::Reads::Hold;
  store_.start_reading(app_);
  store_.start_reading(app_);
  EXPECT_EQ(keyring_->reads_asked, 1);
  keyring_->answer_held();
  EXPECT_EQ(store_.snapshot(app_), STORED);
  EXPECT_EQ(keyring_->reads_asked, 1);
}

TEST_F(CredentialStoreTest, AChangeWaitsForAReadInFlightAndIsStoredWhenItAnswersInTime) {
  keyring_->reads = FakeKeyring::Reads::Fail;
  store_.snapshot(app_);
  keyring_->reads = FakeKeyring::Reads::Hold;
  auto answer = change(set("trustCookie", "trust_device=2"));
  EXPECT_FALSE(answer->answered);
  keyring_->answer_held();
  EXPECT_TRUE(answer->ok);
  json expected = STORED;
  expected["trustCookie"] = "trust_device=2";
  EXPECT_EQ(keyring_->stored(), expected);
}

TEST_F(CredentialStoreTest, AnAnswerOlderThanTheFirstSuccessfulReadIsIgnored) {
  keyring_->reads = FakeKeyring::Reads::Hold;
  store_.snapshot(app_);  // held: its answer will be what the entry holds now
  keyring_->reads = FakeKeyring::Reads::Answer;
  EXPECT_TRUE(change(set("token", "token-2"))->ok);

  keyring_->answer_held();
  EXPECT_EQ(store_.snapshot(app_)["token"], "token-2");
  EXPECT_TRUE(change(set_password("zhoumengqi", "mengqi123"))->ok);
  EXPECT_EQ(keyring_->stored()["token"], "token-2");
}

TEST_F(CredentialStoreTest, ARefusedWriteIsAnsweredWithTheReasonAndItsChangeGoesWithTheNextWrite) {
  store_.snapshot(app_);
  keyring_->refuse_writes = "access denied";
  auto refused = change(set("token", "token-2"));
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->value, "the credential store refused the change: access denied");
  EXPECT_EQ(keyring_->stored(), STORED);

  keyring_->refuse_writes.reset();
  EXPECT_TRUE(change(set_password("zhoumengqi", "mengqi123"))->ok);
  json expected = STORED;
  expected["token"] = "token-2";
  expected["passwords"]["zhoumengqi"] = "mengqi123";
  EXPECT_EQ(keyring_->stored(), expected);
}

}  // namespace
}  // namespace nuvik::framework
