// How twelve terminals fare that send their requests at once while a poll job holds the main
// thread on a silent printer (a daily closing probing it, about 40 s), logging on: every request
// finds the printer busy. Prints the slowest answer ("odebrano") and the slowest closed
// connection of the twelve. The program runs as a process against the test server, e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start &&
//   build/bench/busy_printer_requests
// FISKALNA_PROGRAM names another build of fiskalna to measure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_program.h"
#include "tests/intake/test_client.h"
#include "tests/integration/program/program_run.h"
#include "tests/integration/program/silent_printer_run.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTerminals = 12;

struct Outcome {
  double answeredAfter = -1;  // seconds; -1: no "odebrano"
  double closedAfter = -1;    // seconds; -1: still open after two minutes
};

Outcome Request(const programtest::ProgramRun& run, int order) {
  Outcome outcome;
  const auto start = Clock::now();
  intaketest::TestClient client(programtest::ProgramRun::kPort, run.ListenAddress());
  client.Send("POSNET#" + std::to_string(order) + "#1\r\n");
  if (client.Read(10, std::chrono::seconds(120)) == "odebrano\r\n") {
    outcome.answeredAfter = std::chrono::duration<double>(Clock::now() - start).count();
  }
  bool closed = false;
  client.ReadToEnd(closed, std::chrono::seconds(120));
  if (closed) outcome.closedAfter = std::chrono::duration<double>(Clock::now() - start).count();
  return outcome;
}

}  // namespace

int main() {
  programtest::SilentPrinterRun p;
  if (!p.Start()) {
    std::fprintf(stderr, "the program did not start:\n%s\n", p.run.Stderr().c_str());
    return 1;
  }
  if (!p.StartJob()) {
    std::fprintf(stderr, "no poll job started:\n%s\n", p.run.Stderr().c_str());
    return 1;
  }
  std::vector<Outcome> outcomes(kTerminals);
  std::vector<std::thread> terminals;
  for (int i = 0; i < kTerminals; ++i) {
    terminals.emplace_back([&, i] { outcomes[i] = Request(p.run, i + 1); });
  }
  for (auto& terminal : terminals) terminal.join();
  double slowestAnswer = 0, slowestClose = 0;
  int unanswered = 0;
  for (const auto& outcome : outcomes) {
    if (outcome.answeredAfter < 0) ++unanswered;
    slowestAnswer = std::max(slowestAnswer, outcome.answeredAfter);
    slowestClose = std::max(slowestClose, outcome.closedAfter);
  }
  std::printf(
      "%d requests at once while a poll job probes a silent printer, logging on: slowest answer "
      "%.3f s, slowest closed connection %.3f s (%d unanswered)\n",
      kTerminals, slowestAnswer, slowestClose, unanswered);
  return 0;
}
