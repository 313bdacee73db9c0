#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/job_row.h"

namespace server {

// The job rows that cannot print now and wait beside the queue, so that they hold up no other row:
// rows whose order cannot make a receipt, and rows whose removal the database refuses. Each is
// known by its key and remembers why it failed and when it was tried. The poll tries such a row
// only at a tick when no other row can start, and then the one whose turn it is: of those whose
// time has come, the one tried longest ago, so every waiting row gets its turn and a mended one
// prints whatever others stay bad. A row whose order cannot make a receipt may be tried at any
// such tick (a try costs little). The rows whose removal failed share one pause: none of them is
// tried before the time that the last failed removal set, so however many are held (by a lock,
// each try waits the lock bound) their tries hold the main thread no more than one row's would.
// Main thread only (the poll's).
class WaitingRows {
 public:
  using Time = std::chrono::system_clock::time_point;

  bool Waits(const JobRowKey& key) const { return rows_.count(key) != 0; }
  // Records a try of the row whose order could not make a receipt. True when the reason is new
  // for the row, so that the caller says it once.
  bool OrderFailed(const JobRowKey& key, const std::string& reason);
  // Records a try of the row whose removal failed, ended at `triedAt`: no row whose removal
  // failed is tried again before `retryAt`. True when the reason is new for the row.
  bool RemovalFailed(const JobRowKey& key, const std::string& reason, Time triedAt, Time retryAt);
  // The row printed, or no longer fails: it waits no more.
  void Forget(const JobRowKey& key) { rows_.erase(key); }
  // Which of the given keys of waiting rows has its turn at `now` (its index); none when no row is
  // due. A clock that went back to before the last failed removal ends the pause.
  std::optional<std::size_t> Turn(const std::vector<JobRowKey>& keys, Time now) const;
  // Forgets the rows that are not among those present (gone from the table, or changed), so that
  // a row that comes back, even in the same record, is a row like any other.
  void KeepOnly(const std::set<JobRowKey>& present);

 private:
  struct Entry {
    std::string reason;
    bool removalFailed = false;
    std::uint64_t tryNo = 0;  // the order of the tries: the turn goes to the lowest
  };
  bool Record(const JobRowKey& key, const std::string& reason, bool removalFailed);
  bool Due(const Entry& entry, Time now) const;

  std::map<JobRowKey, Entry> rows_;
  std::uint64_t tries_ = 0;
  // The one pause of the rows whose removal failed, set by the last such try.
  Time lastRemovalTry_{};
  Time removalRetryAt_{};
};

}  // namespace server
