#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace server {

// The job rows that cannot print now and wait beside the queue, so that they hold up no other row:
// rows whose order cannot make a receipt, and rows whose removal the database refuses. Each is
// known by its key (JobRowReading::key) and remembers why it failed, when it was last tried and
// from when it may be tried again. The poll tries such a row only at a tick when no other row can
// start, and then the one whose turn it is: of those whose time has come, the one tried longest
// ago, so every waiting row gets its turn and a mended one prints whatever others stay bad. Main
// thread only (the poll's).
class WaitingRows {
 public:
  using Time = std::chrono::system_clock::time_point;

  bool Waits(const std::string& key) const { return rows_.count(key) != 0; }
  // Records a failed try of the row, ended at `triedAt`, which may be tried again from `retryAt`.
  // True when the reason is new for the row, so that the caller says it once.
  bool Failed(const std::string& key, const std::string& reason, Time triedAt, Time retryAt);
  // The row printed, or no longer fails: it waits no more.
  void Forget(const std::string& key) { rows_.erase(key); }
  // Which of the given keys of waiting rows has its turn at `now` (its index); none when no row is
  // due. A clock that went back makes every row due.
  std::optional<std::size_t> Turn(const std::vector<std::string>& keys, Time now) const;
  // Forgets the rows that are not among those present (gone from the table, or changed).
  void KeepOnly(const std::set<std::string>& present);

 private:
  struct Entry {
    std::string reason;
    Time triedAt;
    Time retryAt;
    std::uint64_t tryNo = 0;  // the order of the tries: the turn goes to the lowest
  };
  std::map<std::string, Entry> rows_;
  std::uint64_t tries_ = 0;
};

}  // namespace server
