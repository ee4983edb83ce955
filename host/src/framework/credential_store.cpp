/*
 * Keeps one JSON snapshot in memory and brings it into step with a keyring entry through
 * asynchronous reads and writes. A change edits the snapshot at once; if a read has already
 * succeeded, its caller queues for a write, otherwise the edit is recorded and waits for a read.
 * `on_read` replays recorded edits over the stored entry and moves their callers to the write
 * queue. Each read is paired with a timeout, and whichever comes first ends the wait.
 */
#include "framework/credential_store.hpp"

#include <iostream>

namespace nuvik::framework {
namespace {

using nlohmann::json;

json empty_snapshot() { return {{"token", nullptr}, {"passwords", json::object()}, {"trustCookie", nullptr}}; }

// The snapshot read from the store, with anything malformed dropped.
json sanitise(const json& stored) {
  json snapshot = empty_snapshot();
  if (!stored.is_object()) return snapshot;
  if (stored.contains("token") && stored["token"].is_string()) snapshot["token"] = stored["token"];
  if (stored.contains("trustCookie") && stored["trustCookie"].is_string()) snapshot["trustCookie"] = stored["trustCookie"];
  if (stored.contains("passwords") && stored["passwords"].is_object()) {
    for (const auto& [identifier, password] : stored["passwords"].items()) {
      if (password.is_string() && !password.get_ref<const std::string&>().empty()) {
        snapshot["passwords"][identifier] = password;
      }
    }
  }
  return snapshot;
}

}  // namespace

CredentialStore::CredentialStore(std::shared_ptr<Keyring> keyring)
    : keyring_(std::move(keyring)), snapshot_(empty_snapshot()) {}

void CredentialStore::start_reading(const App& app) {
  if (first_read_started_) return;
  first_read_started_ = true;
  read(app);
}

const json& CredentialStore::snapshot(const App& app) {
  if (!first_snapshot_taken_) {
    first_snapshot_taken_ = true;
    start_reading(app);
    // Ends on an answer or on the timeout, since both clear `reading_`; after a timeout the page
    // starts with the empty snapshot plus any edits so far.
    keyring_->wait([this] { return !reading_; }, KEYRING_READ_TIMEOUT);
  }
  return snapshot_;
}

void CredentialStore::change(const App& app, const std::function<void(json&)>& edit, Resolver resolver) {
  if (!first_snapshot_taken_) snapshot(app);
  edit(snapshot_);
  app.refresh_document_scripts();
  if (known_) {
    awaiting_write_.push_back(std::move(resolver));
    if (!writing_) write_next(app);
    return;
  }
  unmerged_.push_back(edit);
  awaiting_read_.push_back(std::move(resolver));
  if (!reading_) read(app);
}

void CredentialStore::read(const App& app) {
  // The number tells a late answer from the current read: if read 1 is overdue and read 2 is
  // running, an answer to 1 leaves `reading_` at 2.
  const std::uint64_t read = ++reads_;
  reading_ = read;
  keyring_->read(app.package().identifier,
                 [this, app, read](KeyringRead answer) { on_read(app, read, std::move(answer)); });
  keyring_->after(KEYRING_READ_TIMEOUT, [this, read] {
    if (reading_ != read) return;
    reading_.reset();
    std::cerr << "[credentials] the credential store did not answer in time" << std::endl;
    refuse_unmerged("it did not answer in time");
  });
}

void CredentialStore::on_read(const App& app, std::uint64_t read, KeyringRead answer) {
  if (reading_ == read) reading_.reset();
  // Once known, the snapshot may already have been written: an older answer is stale.
  if (known_) return;
  if (answer.outcome == KeyringRead::Outcome::Failed) {
    std::cerr << "[credentials] the credential store could not be read: " << answer.text << std::endl;
    refuse_unmerged(answer.text);
    return;
  }
  // Text that does not parse becomes a discarded value instead of an exception, and `sanitise`
  // turns that into the empty snapshot.
  json stored = answer.outcome == KeyringRead::Outcome::Found ? sanitise(json::parse(answer.text, nullptr, false))
                                                              : empty_snapshot();
  // These edits already ran on the in-memory snapshot, which is replaced below, so they run again
  // here, in order, and a later edit wins.
  for (const auto& edit : unmerged_) edit(stored);
  known_ = true;
  snapshot_ = std::move(stored);
  app.refresh_document_scripts();
  if (unmerged_.empty()) return;
  unmerged_.clear();
  for (Resolver& resolver : awaiting_read_) awaiting_write_.push_back(std::move(resolver));
  awaiting_read_.clear();
  if (!writing_) write_next(app);
}

void CredentialStore::refuse_unmerged(const std::string& why) {
  // Only the callers are let go; `unmerged_` keeps their edits for the next successful read.
  std::vector<Resolver> refused = std::move(awaiting_read_);
  awaiting_read_.clear();
  for (Resolver& resolver : refused) {
    resolver.reject("the credential store is unavailable: " + why +
                    "; the change is kept and stored once the store can be read");
  }
}

void CredentialStore::write_next(const App& app) {
  writing_ = true;
  // Shared because `std::function` needs a copyable callable and a `Resolver` can only be moved.
  auto answering = std::make_shared<std::vector<Resolver>>(std::move(awaiting_write_));
  awaiting_write_.clear();
  keyring_->write(app.package().identifier, snapshot_.dump(), [this, app, answering](const Result<Unit>& written) {
    for (Resolver& resolver : *answering) {
      if (written) {
        resolver.resolve(nullptr);
      } else {
        resolver.reject("the credential store refused the change: " + written.error());
      }
    }
    writing_ = false;
    // Changes made during the write share the next one: three of them cost one write, not three.
    if (!awaiting_write_.empty()) write_next(app);
  });
}

}  // namespace nuvik::framework
