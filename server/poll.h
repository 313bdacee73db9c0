#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/clock/clock.h"
#include "platform/desktop/message_boxes.h"
#include "server/job_row.h"
#include "server/print_jobs.h"
#include "server/start_up.h"
#include "server/status_window.h"
#include "server/waiting_rows.h"

namespace server {

// The once-a-second poll of the job table: takes the first row of this print server's queue that
// can be started and hands it to the job of its kind. A row that cannot print now waits beside the
// queue (WaitingRows) and holds up no other: a fiscal receipt row whose order cannot make a
// receipt (ReceiptDataError), and a row whose job could not remove it (JobRowsKept). Each is said
// once in the standard error box, stays in the table, and is tried again, in turn, at the ticks
// when no other row can start, so a mended one still prints. The rows whose removal failed share
// one pause: none of them is tried again sooner than kRemovalRetryPause after the last failed
// removal, nor sooner than kRemovalRetryFactor times the length of that try, so that once each
// has had its first try, rows held by a lock keep the main thread busy about a sixth of the time
// at most, however many they are. Rows that can never start are passed over and said once. Once
// the program has been asked to stop, no tick starts a job. Runs on the main thread only;
// everything it is given is owned by the caller and must outlive it.
class Poll {
 public:
  static constexpr std::chrono::seconds kRemovalRetryPause{10};
  static constexpr int kRemovalRetryFactor = 5;

  struct Services {
    StatusWindow& window;
    platform::MessageBoxes& boxes;
    platform::Clock& clock;
    PrintJobs& jobs;
    std::function<void(const std::string&)> logLine;  // adds a line when logging is on
  };

  Poll(ProgramState& state, Services services) : state_(state), services_(std::move(services)) {}

  // The timer handler: one tick.
  void TdrukTimer();

 private:
  // A row chosen for this tick: its values, its key and its columns as text.
  struct Chosen {
    JobRow job;
    JobRowKey key;
    std::string description;
  };

  bool StopRequested() const { return state_.counters.stopRequested.load(); }
  void RunTick();
  std::optional<Chosen> ChooseRow();
  void PassOver(const JobRowReading& reading);
  void Run(const Chosen& chosen);
  bool Dispatch(const JobRow& job);
  void SayBadOrder(const Chosen& chosen, const std::string& reason);

  ProgramState& state_;
  Services services_;
  bool FirstTick = true;            // until the icon step has put the icon in
  bool ticking_ = false;            // a tick never runs inside another tick
  bool errorShown_ = false;         // an error box is shown once until a tick ends without error
  std::set<JobRowKey> passedOver_;  // the rows already said to be passed over
  WaitingRows waiting_;
};

}  // namespace server
