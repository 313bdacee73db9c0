// How long the program takes from SIGTERM to its exit while a print job holds the main thread on
// a silent printer and more rows wait behind it: the running job ends as it would (a silent
// printer takes about 40 s of status reads before the job gives up), no further job starts, and
// the program ends. The signal comes a given time after the job's first status request. Run under
// tools/db/test-server.sh (it needs the FISKALNA_TEST_DB_* variables), e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start && build/bench/stop_after_signal
// Arguments: [RUNS (3)] [SECONDS INTO THE JOB (1)]. FISKALNA_PROGRAM names another build.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/bench_program.h"
#include "tests/integration/program/program_run.h"
#include "tests/integration/program/silent_printer_run.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using programtest::ProgramRun;
using std::chrono::seconds;

// One run: the seconds from the signal to the exit, or -1 when something went wrong.
double OneRun(int intoTheJob) {
  programtest::SilentPrinterRun p;
  ProgramRun& run = p.run;
  if (!p.Start()) return -1;
  for (int kolejka = 0; kolejka < 3; ++kolejka) programtest::QueueDailyClosing(p.database, kolejka);
  if (!p.printer.WaitForStatusRequests(1, seconds(20))) return -1;
  std::this_thread::sleep_for(seconds(intoTheJob));
  run.Signal(SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  if (run.WaitForExit(seconds(200)) != 0) return -1;
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  std::printf("  exit %.1f s after SIGTERM, %zu status requests in all\n", took,
              p.printer.StatusRequests().size());
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const int intoTheJob = argc > 2 ? std::atoi(argv[2]) : 1;
  double longest = 0;
  for (int i = 0; i < runs; ++i) {
    const double took = OneRun(intoTheJob);
    if (took < 0) {
      std::fprintf(stderr, "run %d failed\n", i + 1);
      return 1;
    }
    longest = took > longest ? took : longest;
  }
  std::printf(
      "SIGTERM %d s into a job on a silent printer, 3 rows queued: exit within %.1f s "
      "(%d runs)\n",
      intoTheJob, longest, runs);
  return 0;
}
