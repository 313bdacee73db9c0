#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/clock/clock.h"
#include "platform/desktop/message_boxes.h"
#include "server/job_row.h"
#include "server/print_jobs.h"
#include "server/start_up.h"
#include "server/status_window.h"

namespace server {

// The once-a-second poll of the job table: takes the first row of this print server's queue that
// can be started and hands it to the job of its kind. A fiscal receipt row whose order cannot make
// a receipt (ReceiptDataError) stays in the table, is said once in the standard error box and
// from then on waits behind the other rows: it is tried again at the ticks that have nothing else
// to do, so a mended order still prints. Once the program has been asked to stop, no tick starts
// a job. Runs on the main thread only; everything it is given is owned by the caller and must
// outlive it.
class Poll {
 public:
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
  // A row chosen for this tick, and its columns as text (the key of the rows remembered).
  struct Chosen {
    JobRow job;
    std::string description;
  };

  bool StopRequested() const { return state_.counters.stopRequested.load(); }
  void RunTick();
  bool SelectFirstStartableRow(Chosen& chosen);
  void Dispatch(const JobRow& job);
  void SayBadOrder(const Chosen& chosen, const std::string& reason);

  ProgramState& state_;
  Services services_;
  bool FirstTick = true;              // until the icon step has put the icon in
  bool ticking_ = false;              // a tick never runs inside another tick
  bool errorShown_ = false;           // an error box is shown once until a tick ends without error
  std::set<std::string> passedOver_;  // rows already reported as passed over
  // Rows whose order could not make a receipt, with the reason said; forgotten once gone.
  std::map<std::string, std::string> badOrders_;
};

}  // namespace server
