// How long the program takes to end after its stop signals. First: one SIGTERM while a print job
// holds the main thread on a silent printer and more rows wait behind it: the running job ends as
// it would (a silent printer takes about 40 s of status reads before the job gives up), no further
// job starts, and the program ends; the signal comes a given time after the job's first status
// request. Then: a second SIGTERM, from the moment it is sent to the exit, during a receipt (after
// its second line, each line paused 1 s: the receipt is cancelled and queued again) and during the
// status reads after a receipt that the printer took and then left unanswered (it counts as
// printed). Run under tools/db/test-server.sh (it needs the FISKALNA_TEST_DB_* variables), e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start && build/bench/stop_after_signal
// Arguments: [RUNS (3)] [SECONDS INTO THE JOB (1)]. FISKALNA_PROGRAM names another build.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "bench/bench_program.h"
#include "tests/integration/program/program_run.h"
#include "tests/integration/program/silent_printer_run.h"
#include "tests/integration/program/stop_signals.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using programtest::ProgramRun;
using std::chrono::seconds;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One orderly stop: the seconds from the signal to the exit, or -1 when something went wrong.
double OrderlyStop(int intoTheJob) {
  programtest::SilentPrinterRun p;
  ProgramRun& run = p.run;
  if (!p.Start()) return -1;
  for (int kolejka = 0; kolejka < 3; ++kolejka) programtest::QueueDailyClosing(p.database, kolejka);
  if (!p.printer.WaitForStatusRequests(1, seconds(20))) return -1;
  std::this_thread::sleep_for(seconds(intoTheJob));
  run.Signal(SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  if (run.WaitForExit(seconds(200)) != 0) return -1;
  const double took = SecondsSince(signalled);
  std::printf("  exit %.1f s after SIGTERM, %zu status requests in all\n", took,
              p.printer.StatusRequests().size());
  return took;
}

// One second stop of a receipt of sample order 1001: the seconds from the second signal to the
// exit, or -1 when something went wrong. `ready` tells when the moment has come.
double SecondStop(bool silentAfterTheReceipt,
                  const std::function<bool(const programtest::SlowReceiptRun&)>& ready) {
  programtest::SlowReceiptRun p;
  if (silentAfterTheReceipt) p.printer.SetDefaultEnqAnswer("");
  if (!p.Start()) return -1;
  p.QueueOrder1001();
  if (!ProgramRun::WaitFor([&] { return ready(p); }, seconds(30))) return -1;
  if (!programtest::SendStopSignal(p.run)) return -1;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  p.run.Signal(SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  if (p.run.WaitForExit(seconds(60)) != 0) return -1;
  return SecondsSince(signalled);
}

// Runs `one` the given number of times and prints the slowest and the fastest; false on a failure.
bool Measure(const char* what, int runs, const std::function<double()>& one) {
  double longest = 0;
  double shortest = 1e9;
  for (int i = 0; i < runs; ++i) {
    const double took = one();
    if (took < 0) {
      std::fprintf(stderr, "%s: run %d failed\n", what, i + 1);
      return false;
    }
    longest = took > longest ? took : longest;
    shortest = took < shortest ? took : shortest;
  }
  std::printf("%s: exit %.3f to %.3f s after it (%d runs)\n", what, shortest, longest, runs);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const int intoTheJob = argc > 2 ? std::atoi(argv[2]) : 1;
  const std::string orderly =
      "SIGTERM " + std::to_string(intoTheJob) + " s into a job on a silent printer, 3 rows queued";
  const bool ok = Measure(orderly.c_str(), runs, [&] { return OrderlyStop(intoTheJob); }) &&
                  Measure("second SIGTERM after the second line of a receipt", runs,
                          [] {
                            return SecondStop(false, [](const programtest::SlowReceiptRun& p) {
                              return p.Frames("trline") >= 2;
                            });
                          }) &&
                  Measure("second SIGTERM during the status reads after a receipt", runs, [] {
                    return SecondStop(true, [](const programtest::SlowReceiptRun& p) {
                      return p.printer.StatusRequests().find('\x05') != std::string::npos;
                    });
                  });
  return ok ? 0 : 1;
}
