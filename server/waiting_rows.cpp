/*
 * Keeps the last failure reason of each waiting row key, whether that was a failed removal, and a
 * rising try number. Turn picks, among the due rows, the one with the lowest try number.
 */
#include "server/waiting_rows.h"

namespace server {

bool WaitingRows::OrderFailed(const JobRowKey& key, const std::string& reason) {
  return Record(key, reason, false);
}

bool WaitingRows::RemovalFailed(const JobRowKey& key, const std::string& reason, Time triedAt,
                                Time retryAt) {
  // All rows whose removal failed share one pause, and each such try overwrites it.
  lastRemovalTry_ = triedAt;
  removalRetryAt_ = retryAt;
  return Record(key, reason, true);
}

bool WaitingRows::Record(const JobRowKey& key, const std::string& reason, bool removalFailed) {
  // try_emplace adds a default entry only for a new key; an existing entry is overwritten below.
  const auto [entry, added] = rows_.try_emplace(key);
  const bool newReason = added || entry->second.reason != reason;
  // Each try takes the next number, so the row just tried goes to the back of the turn order.
  entry->second = {reason, removalFailed, ++tries_};
  return newReason;
}

bool WaitingRows::Due(const Entry& entry, Time now) const {
  // now < lastRemovalTry_ means the clock went back, which ends the shared pause.
  return !entry.removalFailed || now >= removalRetryAt_ || now < lastRemovalTry_;
}

std::optional<std::size_t> WaitingRows::Turn(const std::vector<JobRowKey>& keys, Time now) const {
  const Entry* turn = nullptr;
  std::optional<std::size_t> turnIndex;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto found = rows_.find(keys[i]);
    if (found == rows_.end()) continue;
    const Entry& entry = found->second;
    if (Due(entry, now) && (turn == nullptr || entry.tryNo < turn->tryNo)) {
      turn = &entry;
      turnIndex = i;
    }
  }
  return turnIndex;
}

void WaitingRows::KeepOnly(const std::set<JobRowKey>& present) {
  std::erase_if(rows_, [&present](const auto& row) { return present.count(row.first) == 0; });
}

}  // namespace server
