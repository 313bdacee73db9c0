// What a stream of failures does to the desktop and the memory: terminals send print requests for
// orders that do not exist, each a distinct text for a message box, while nobody clicks. The
// program runs as a process on a virtual X display (Xvfb with IceWM), logging off, against the
// test server. After each step (the requests of all steps so far answered "odebrano" and every one
// of their texts in a box or in fisk.log, or no more for half a minute) it prints the boxes open,
// the orders named in fisk.log and the program's resident memory, also as growth since start-up.
// Run under tools/db/test-server.sh (it needs the FISKALNA_TEST_DB_* variables), e.g.
//   source tools/db/test-server.sh && fiskalna_test_server_start && build/bench/bad_order_boxes
// Arguments: the steps' totals of requests (40 2000). FISKALNA_PROGRAM names another build.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_program.h"
#include "tests/desktop/program_boxes.h"
#include "tests/desktop/virtual_desktop.h"
#include "tests/intake/test_client.h"
#include "tests/integration/program/program_run.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using programtest::ProgramRun;
using std::chrono::seconds;

constexpr int kFirstOrder = 100001;

// The resident memory of a process in MB, from /proc.
double ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return -1;
}

bool Request(const ProgramRun& run, int order) {
  intaketest::TestClient terminal(ProgramRun::kPort, run.ListenAddress());
  terminal.Send("POSNET#" + std::to_string(order) + "#1\r\n");
  return terminal.Read(10, seconds(60)) == "odebrano\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> steps;
  for (int i = 1; i < argc; ++i) steps.push_back(std::atoi(argv[i]));
  if (steps.empty()) steps = {40, 2000};
  const std::string missing = desktop_tests::VirtualDesktop::MissingPrograms();
  if (!missing.empty()) {
    std::fprintf(stderr, "%s\n", missing.c_str());
    return 1;
  }
  desktop_tests::VirtualDesktop desktop;
  desktop_tests::XDisplay display;
  testsupport::TestDatabase database(testsupport::TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  run.WriteIni(database.Params().databaseName, "logowanie=0\n");
  run.Start({"abcd123456", "fiskalna.ini"}, {{"QT_QPA_PLATFORM", "xcb"}});
  if (!ProgramRun::WaitFor([&] { return !display.ViewableWindowsOf(run.Pid()).empty(); },
                           seconds(60))) {
    std::fprintf(stderr, "the program did not come up\n%s", run.Stderr().c_str());
    return 1;
  }
  std::this_thread::sleep_for(seconds(2));  // its first tick
  const double atStart = ResidentMb(run.Pid());
  std::printf("figure: at start: %.1f MB resident (%s)\n", atStart, bench::Program());
  int sent = 0;
  for (const int total : steps) {
    for (; sent < total; ++sent) {
      if (!Request(run, kFirstOrder + sent)) {
        std::fprintf(stderr, "request %d got no answer\n", sent + 1);
        return 1;
      }
    }
    // Done when every text is in a box or in the log file, or when their count has not grown for
    // half a minute (a request that found the printer busy is said once the poll takes its row).
    std::size_t boxes = 0;
    std::size_t logged = 0;
    std::size_t seen = 0;
    const auto since = std::chrono::steady_clock::now();
    auto grew = since;
    // Looked at once a second: with thousands of windows a look takes many round trips.
    for (;;) {
      boxes = desktop_tests::ProgramBoxes(display, run.Pid()).size();
      logged = desktop_tests::BadOrdersNamedIn(fakes::ReadBytes(run.Dir() / "fisk.log"),
                                               kFirstOrder, kFirstOrder + total - 1)
                   .size();
      const auto now = std::chrono::steady_clock::now();
      if (boxes + logged > seen) {
        seen = boxes + logged;
        grew = now;
      }
      if (seen >= static_cast<std::size_t>(total) || now - grew > seconds(30) ||
          now - since > seconds(1800)) {
        break;
      }
      std::this_thread::sleep_for(seconds(1));
    }
    const double now = ResidentMb(run.Pid());
    std::printf(
        "figure: after %d distinct bad orders: %zu boxes open, %zu orders named in fisk.log, "
        "%.1f MB resident (+%.1f MB)\n",
        total, boxes, logged, now, now - atStart);
    std::fflush(stdout);
  }
  return 0;
}
