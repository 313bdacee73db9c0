// How long a terminal waits for "odebrano": the program runs as a process (logging on) against
// the test server; first with an idle main thread, then while a daily closing on a silent printer
// holds the main thread in its status probe (about 40 s a job; the closing's row stays, so the
// poll starts it again once the requests of a round have ended). Each request goes to another
// port and waits for its answer before the next one is sent; at most 10 are in service at once,
// so each job takes one round of 10. Prints p50, p99 and the maximum. Run under
// tools/db/test-server.sh (it needs the FISKALNA_TEST_DB_* variables), e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start && build/bench/odebrano_latency
// Arguments: [ROUNDS (5)] [IDLE REQUESTS (100)]. FISKALNA_PROGRAM names another build of fiskalna
// to measure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "tests/intake/test_client.h"
#include "tests/integration/program/program_run.h"
#include "tests/integration/program/silent_printer_run.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using intaketest::TestClient;
using programtest::ProgramRun;
using std::chrono::seconds;

constexpr int kRequestsPerRound = 10;

// Sends one request and waits for its answer; the answer's latency in milliseconds, or -1 when
// none came within two minutes. The connection stays open in `open` until its receipt ends.
double TimedRequest(const ProgramRun& run, int order,
                    std::vector<std::unique_ptr<TestClient>>& open) {
  auto& client =
      open.emplace_back(std::make_unique<TestClient>(ProgramRun::kPort, run.ListenAddress()));
  const auto start = std::chrono::steady_clock::now();
  client->Send("POSNET#" + std::to_string(order) + "#2\r\n");
  if (client->Read(10, seconds(120)) != "odebrano\r\n") return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Waits until the program has closed every connection (their receipts have ended).
void WaitUntilClosed(std::vector<std::unique_ptr<TestClient>>& open) {
  for (auto& client : open) {
    bool closed = false;
    client->ReadToEnd(closed, seconds(180));
  }
  open.clear();
}

void Print(const char* condition, std::vector<double> ms) {
  const auto failed = std::count(ms.begin(), ms.end(), -1.0);
  ms.erase(std::remove(ms.begin(), ms.end(), -1.0), ms.end());
  if (ms.empty()) {
    std::printf("%s: no answer at all (%ld requests)\n", condition, static_cast<long>(failed));
    return;
  }
  std::sort(ms.begin(), ms.end());
  const auto at = [&ms](double share) {
    const auto rank = static_cast<std::size_t>(share * static_cast<double>(ms.size()) + 0.999999);
    return ms[std::max<std::size_t>(rank, 1) - 1];
  };
  std::printf("%s, %zu answers: p50 %.1f ms, p99 %.1f ms, max %.1f ms", condition, ms.size(),
              at(0.50), at(0.99), ms.back());
  if (failed > 0) std::printf(" (%ld unanswered)", static_cast<long>(failed));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int idleRequests = argc > 2 ? std::atoi(argv[2]) : 100;
  programtest::SilentPrinterRun p;
  const ProgramRun& run = p.run;
  if (!p.Start()) {
    std::fprintf(stderr, "the program did not start:\n%s\n", run.Stderr().c_str());
    return 1;
  }

  std::vector<std::unique_ptr<TestClient>> open;
  std::vector<double> idle;
  for (int i = 1; i <= idleRequests; ++i) {
    idle.push_back(TimedRequest(run, i, open));
    WaitUntilClosed(open);  // no printer on COM2: the receipt ends at once
  }
  Print("odebrano, idle main thread", idle);

  // kolejka -1 keeps the closing first in the queue, before the requests' rows.
  programtest::QueueDailyClosing(p.database, -1);
  std::vector<double> busy;
  for (int round = 0; round < rounds; ++round) {
    // A new job has started probing the silent printer.
    if (!p.printer.WaitForStatusRequests(p.printer.StatusRequests().size() + 1, seconds(120))) {
      std::fprintf(stderr, "no poll job started:\n%s\n", run.Stderr().c_str());
      return 1;
    }
    for (int i = 1; i <= kRequestsPerRound; ++i) {
      busy.push_back(TimedRequest(run, 1000 * (round + 1) + i, open));
    }
    WaitUntilClosed(open);
  }
  Print("odebrano, main thread in a poll job probing a silent printer", busy);
  return 0;
}
