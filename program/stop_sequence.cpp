/*
 * Carries out StopSequence's steps, each group at most once per instance.
 */
#include "program/stop_sequence.h"

namespace program {

void StopSequence::Request() {
  MarkRequested();
  // The shared flag is set first, even on a repeated call.
  if (requested_) return;
  requested_ = true;
  steps_.stopPollTimer();
  steps_.stopTakingRequests();
  steps_.removeTrayIcon();
  steps_.handleWaitingEvents();
  steps_.quitEventLoop();
}

void StopSequence::AfterEventLoop() {
  MarkRequested();
  if (ended_) return;
  ended_ = true;
  steps_.endRequestsInService();
}

}  // namespace program
