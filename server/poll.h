#pragma once

#include <functional>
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
// can be started and hands it to the job of its kind. Runs on the main thread only; everything it
// is given is owned by the caller and must outlive it.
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
  void RunTick();
  bool SelectFirstStartableRow(JobRow& job);
  void Dispatch(const JobRow& job);

  ProgramState& state_;
  Services services_;
  bool FirstTick = true;              // until the icon step has put the icon in
  bool ticking_ = false;              // a tick never runs inside another tick
  bool errorShown_ = false;           // an error box is shown once until a tick ends without error
  std::set<std::string> passedOver_;  // rows already reported as passed over
};

}  // namespace server
