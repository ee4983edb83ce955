#pragma once

#include "framework/app.hpp"
#include "framework/command.hpp"
#include "framework/keyring.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace nuvik::framework {

// How long the page's first document waits for the keyring, and how long a change waits
// for a read of an entry that could not be read before.
inline constexpr std::chrono::milliseconds KEYRING_READ_TIMEOUT{3000};

// The secrets of the application (token, remembered passwords, trust cookie), kept in the
// keyring as one entry so that every write replaces the whole record at once. Writes run
// one at a time, each storing the newest snapshot; the callers of a write are answered
// when the write that carries their change finishes.
//
// Only a snapshot that came from the keyring (or from finding no entry) is ever written
// back. While the entry is unknown (its read failed or is overdue) changes are kept in
// memory and their callers told the store is unavailable; the next change reads again,
// and the first read that succeeds, however late, gets those changes merged into what it
// found and stored. Main thread only.
class CredentialStore {
 public:
  explicit CredentialStore(std::shared_ptr<Keyring> keyring);

  // Starts the first read of the keyring, once; the process calls it as early as it can, so
  // the answer is in by the time the first document is created.
  void start_reading(const App& app);
  // What the page starts with. The first call waits a while for the first read (starting it
  // if nothing did).
  const nlohmann::json& snapshot(const App& app);
  // Applies `edit` to the snapshot and stores it; `resolver` gets the outcome.
  void change(const App& app, const std::function<void(nlohmann::json&)>& edit, Resolver resolver);

 private:
  void read(const App& app);
  void on_read(const App& app, std::uint64_t read, KeyringRead answer);
  void refuse_unmerged(const std::string& why);
  void write_next(const App& app);

  std::shared_ptr<Keyring> keyring_;
  bool first_read_started_ = false;
  bool first_snapshot_taken_ = false;
  bool known_ = false;                    // the snapshot holds the stored entry
  std::uint64_t reads_ = 0;
  std::optional<std::uint64_t> reading_;  // the read changes wait for, until it answers or is overdue
  nlohmann::json snapshot_;
  std::vector<std::function<void(nlohmann::json&)>> unmerged_;  // changes made while the entry was unknown
  std::vector<Resolver> awaiting_read_;   // callers of changes made while the entry was unknown
  std::vector<Resolver> awaiting_write_;  // callers whose change the next write carries
  bool writing_ = false;
};

}  // namespace nuvik::framework
