// Cost of one poll tick with an empty queue through the loopback Firebird server: each tick
// creates and frees its own transaction and query. Run under tools/db/test-server.sh (it needs
// the FISKALNA_TEST_DB_* variables), e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start && build/bench/poll_tick
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "server/poll.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/recording_print_jobs.h"
#include "tests/support/test_database.h"

int main() {
  testsupport::TestDatabase database(testsupport::TestDatabase::Contents::kSchemaOnly);
  server::ProgramState state;
  state.settings.TerminalId = "1";
  state.POS1 = platform::db::NewFirebirdDatabase(database.Params());
  state.POS1->Connect();
  server::PlainStatusWindow window;
  fakes::FakeMessageBoxes boxes;
  fakes::FakeClock clock;
  fakes::RecordingPrintJobs jobs;
  server::Poll poll(state, {window, boxes, clock, jobs, [](const std::string&) {}});

  constexpr int kTicks = 1000;
  poll.TdrukTimer();  // the first tick also shows the icon
  std::vector<double> micros;
  micros.reserve(kTicks);
  for (int i = 0; i < kTicks; ++i) {
    const auto start = std::chrono::steady_clock::now();
    poll.TdrukTimer();
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("poll tick, empty queue, %d ticks: median %.0f us, p99 %.0f us, max %.0f us\n",
              kTicks, micros[kTicks / 2], micros[kTicks * 99 / 100], micros.back());
  return boxes.Errors().empty() && jobs.started.empty() ? 0 : 1;
}
