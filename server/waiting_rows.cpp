#include "server/waiting_rows.h"

namespace server {

bool WaitingRows::Failed(const std::string& key, const std::string& reason, Time triedAt,
                         Time retryAt) {
  const auto [entry, added] = rows_.try_emplace(key);
  const bool newReason = added || entry->second.reason != reason;
  entry->second = {reason, triedAt, retryAt, ++tries_};
  return newReason;
}

std::optional<std::size_t> WaitingRows::Turn(const std::vector<std::string>& keys, Time now) const {
  const Entry* turn = nullptr;
  std::optional<std::size_t> turnIndex;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto found = rows_.find(keys[i]);
    if (found == rows_.end()) continue;
    const Entry& entry = found->second;
    const bool due = now >= entry.retryAt || now < entry.triedAt;
    if (due && (turn == nullptr || entry.tryNo < turn->tryNo)) {
      turn = &entry;
      turnIndex = i;
    }
  }
  return turnIndex;
}

void WaitingRows::KeepOnly(const std::set<std::string>& present) {
  std::erase_if(rows_, [&present](const auto& row) { return present.count(row.first) == 0; });
}

}  // namespace server
