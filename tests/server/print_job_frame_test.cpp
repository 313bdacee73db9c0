/*
 * Tests PrintJobFrame::Run by running PrintJobSteps inside a PrintJobFixture and comparing the
 * ordered trace of port, database, log, clock and guard events it records. Each test first adjusts
 * the fixture's scripts (port opens, DLE answers, failing SQL, logging on or off, clock
 * interrupts) or the steps (end order, work, skip models, model, port number). It then checks the
 * trace together with the final PrintBusy value and whether the port is open. The DLE pre-check
 * cases run as one parameterised suite over scripted status bytes.
 */
#include "server/print_job_frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

#include "platform/serial/serial_port.h"
#include "tests/server/print_job_fixture.h"

namespace server {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::PrintJobFixture;
using testing::TracingPort;
// A scripted answer of kSilent means the port puts nothing into its input, so the status read
// finds no byte.
constexpr int kSilent = TracingPort::kSilent;

// A job whose steps run a query (so the transaction is active and must be rolled back when the
// objects are freed) and note themselves.
PrintJobSteps NotingSteps(PrintJobFixture& f, std::int32_t port = 3) {
  PrintJobSteps steps;
  steps.PortNo = port;
  steps.PrinterModel = "POSNET";
  // Opening a query here leaves a transaction active, so every trace that frees the database
  // objects ends with a "rollback" entry.
  steps.beforePort = [](PrintJobContext& job) {
    job.dataSet().SetSql("select 1");
    job.dataSet().Open();
  };
  // Noting this step shows where the frame runs the job's own port-failure step, after the 200 ms
  // sleep and before the guard is released.
  steps.portFailure = [&f](PrintJobContext&) { f.trace.Note("own port-failure step"); };
  steps.work = [&f](PrintJobContext&) {
    f.trace.Note("work");
    return JobEnd::kNormalEnd;
  };
  return steps;
}

// A release and a rollback with nothing noted between them cannot be told apart in order: the
// trace's last two entries, sorted, as one.
std::vector<std::string> WithUnorderedTail(std::vector<std::string> trace) {
  // With fewer than two entries there is no pair to merge, so the trace is returned unchanged.
  if (trace.size() < 2) return trace;
  // Sorting makes either order give the same tail: ["rollback", "guard released"] and ["guard
  // released", "rollback"] both become "{guard released, rollback}".
  std::sort(trace.end() - 2, trace.end());
  const std::string tail = "{" + trace[trace.size() - 2] + ", " + trace.back() + "}";
  trace.resize(trace.size() - 2);
  trace.push_back(tail);
  return trace;
}

TEST(PrintJobFrameTest, NormalEndWaitsClosesReleasesLogsSavesThenFrees) {
  PrintJobFixture f;
  // On a normal end the frame sleeps 200 ms, closes the port, releases the guard, logs the end and
  // saves, and only then frees the database objects.
  EXPECT_THAT(f.Run(NotingSteps(f)),
              ElementsAre("guard taken", "query", "open", "DLE", "log begin", "work", "sleep 200",
                          "close", "guard released", "log end", "save", "rollback"));
}

TEST(PrintJobFrameTest, NormalEndOfAJobThatClosesFirst) {
  PrintJobFixture f;
  auto steps = NotingSteps(f);
  // kCloseThenWait swaps only the close and the 200 ms sleep; every other step keeps its place.
  steps.endOrder = NormalEndOrder::kCloseThenWait;
  EXPECT_THAT(f.Run(steps),
              ElementsAre("guard taken", "query", "open", "DLE", "log begin", "work", "close",
                          "sleep 200", "guard released", "log end", "save", "rollback"));
}

TEST(PrintJobFrameTest, PortFailureExit) {
  PrintJobFixture f;
  // The first open fails, so the log line names port 7 and no DLE is written.
  f.port.opens = {false};
  EXPECT_THAT(
      f.Run(NotingSteps(f, 7)),
      ElementsAre("guard taken", "query", "open failed", "log **Blad otwarcia portu:7", "sleep 200",
                  "own port-failure step", "guard released", "log end", "save", "rollback"));
  EXPECT_EQ(f.PrintBusy.load(), 0);
}

TEST(PrintJobFrameTest, AbortExitWritesAndSavesNothing) {
  PrintJobFixture f;
  // A 72h status answer takes the abort exit: there is no "log begin", no save, and the rollback
  // comes before the guard release.
  f.port.dleAnswers = {0x72};
  EXPECT_THAT(f.Run(NotingSteps(f)), ElementsAre("guard taken", "query", "open", "DLE", "close",
                                                 "rollback", "guard released"));
}

TEST(PrintJobFrameTest, ErrorExitClosesFreesReleasesAndPassesTheError) {
  PrintJobFixture f;
  auto steps = NotingSteps(f);
  // The thrown error leaves Run after the port is closed and the objects are freed, and it skips
  // both the end line and the save.
  steps.work = [](PrintJobContext&) -> JobEnd { throw std::runtime_error("no field"); };
  EXPECT_THROW(f.frame.Run(steps), std::runtime_error);
  EXPECT_THAT(f.trace.Entries(), ElementsAre("guard taken", "query", "open", "DLE", "log begin",
                                             "close", "rollback", "guard released"));
}

TEST(PrintJobFrameTest, FurtherExitOfTheJobEndsWithoutEndLineOrSave) {
  PrintJobFixture f;
  auto steps = NotingSteps(f);
  // With kFurtherExit nothing separates the release from the rollback, so the test merges them
  // into one unordered tail.
  steps.work = [](PrintJobContext&) { return JobEnd::kFurtherExit; };
  EXPECT_THAT(WithUnorderedTail(f.Run(steps)),
              ElementsAre("guard taken", "query", "open", "DLE", "log begin", "close",
                          "{guard released, rollback}"));
}

TEST(PrintJobFrameTest, BusyExitTouchesNothingButTheLog) {
  for (const bool logging : {true, false}) {
    SCOPED_TRACE(logging);
    PrintJobFixture f;
    // Setting the guard before the run makes the trace's catch-up note "guard taken"; Restart
    // drops that entry, so only what this job does is checked.
    f.PrintBusy = 1;
    f.trace.Restart();
    f.log.SetEnabled(logging);
    const auto trace = f.Run(NotingSteps(f));
    if (logging) {
      EXPECT_THAT(trace, ElementsAre("log --trwa drukowanie", "save"));
    } else {
      EXPECT_THAT(trace, IsEmpty());
    }
    // A job that finds the guard taken leaves it at 1 and never releases another job's hold.
    EXPECT_EQ(f.PrintBusy.load(), 1);
  }
}

TEST(PrintJobFrameTest, WithLoggingOffNothingIsLoggedOrSaved) {
  PrintJobFixture f;
  // With logging off, the same port failure produces no log lines and no save; the remaining steps
  // are unchanged.
  f.log.SetEnabled(false);
  f.port.opens = {false};
  EXPECT_THAT(WithUnorderedTail(f.Run(NotingSteps(f))),
              ElementsAre("guard taken", "query", "open failed", "sleep 200",
                          "own port-failure step", "{guard released, rollback}"));
}

// A save that fails after the guard was released, while another job has taken the guard and
// opened the port meanwhile: the failure is reported and the job ends without touching the other
// job's guard or port.
TEST(PrintJobFrameTest, AFailingLogSaveIsReportedAndLeavesTheNextHoldersGuardAndPortAlone) {
  PrintJobFixture f;
  // During the save, this simulates another job taking the guard and opening port 2, and then the
  // save fails.
  f.onSave = [&f] {
    f.PrintBusy = 1;
    f.link.ConnectPrinter(2);
    throw std::runtime_error("disk full");
  };
  // The save failure goes to the fixture's save-failed callback and does not escape Run.
  EXPECT_NO_THROW(f.frame.Run(NotingSteps(f)));
  EXPECT_EQ(f.PrintBusy.load(), 1);
  EXPECT_TRUE(f.link.IsOpen());
  EXPECT_THAT(f.trace.Entries(), ::testing::Contains("save failed: disk full"));
}

// A stop that ends the running job at once interrupts the clock: a job not yet past "begin"
// takes the abort exit with its rows untouched, and one that would start after it touches nothing.
TEST(PrintJobFrameTest, AnInterruptedClockLetsNoJobBeginToPrint) {
  using Setup = std::function<void(PrintJobFixture&, PrintJobSteps&)>;
  // The step runs as before, then the stop comes.
  const auto interruptIn = [](JobStep& step) {
    // The wrapper runs the earlier step first, if there is one, then interrupts the clock; the
    // cast relies on the fixture's clock being a FakeClock.
    step = [earlier = step](PrintJobContext& job) {
      if (earlier) earlier(job);
      static_cast<fakes::FakeClock&>(job.clock()).Interrupt();
    };
  };
  const struct {
    const char* name;
    Setup setup;
    std::vector<std::string> trace;
  } cases[] = {
      {"before the job", [](PrintJobFixture& f, PrintJobSteps&) { f.clock.Interrupt(); }, {}},
      {"while it reads before the port",
       [&](PrintJobFixture&, PrintJobSteps& steps) { interruptIn(steps.beforePort); },
       {"query", "rollback"}},  // the guard is taken and released between the notes
      {"once the port is open, a model without the pre-check",
       [&](PrintJobFixture&, PrintJobSteps& steps) {
         // With this model the frame writes no DLE, so the interrupt comes from the afterPortOpen
         // step just after the port opens.
         steps.PrinterModel = "POSNET3";
         interruptIn(steps.afterPortOpen);
       },
       {"guard taken", "query", "open", "close", "rollback", "guard released"}},
      {"while the pre-check waits for a silent printer",
       [](PrintJobFixture& f, PrintJobSteps&) {
         f.port.dleAnswers = {kSilent};
         // Every sleep during the wait for the silent printer interrupts the clock.
         f.clock.on_sleep = [&f](int) { f.clock.Interrupt(); };
       },
       {"guard taken", "query", "open", "DLE", "close", "rollback", "guard released"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJobFixture f;
    auto steps = NotingSteps(f);
    c.setup(f, steps);
    EXPECT_THAT(f.Run(steps), ElementsAreArray(c.trace));
    // Whichever case runs, the guard ends released and the port closed.
    EXPECT_EQ(f.PrintBusy.load(), 0);
    EXPECT_FALSE(f.port.IsOpen());
  }
}

struct DleCase {
  const char* name;
  std::deque<int> answers;
  std::deque<bool> opens;
  // Lists the expected events in order; "work" appears only when the pre-check let the job go on.
  std::vector<std::string> trace;  // port events, then "work" when the job went on
};

// Test output names a case by its name, not by its bytes.
void PrintTo(const DleCase& c, std::ostream* os) {
  *os << c.name;
}

class DlePreCheckTest : public ::testing::TestWithParam<DleCase> {};

TEST_P(DlePreCheckTest, ThreeReadsMayLetAJobGoOnNotFour) {
  PrintJobFixture f;
  f.log.SetEnabled(false);
  f.port.dleAnswers = GetParam().answers;
  f.port.opens = GetParam().opens;
  PrintJobSteps steps;
  steps.PortNo = 1;
  steps.work = [&f](PrintJobContext&) {
    f.trace.Note("work");
    return JobEnd::kNormalEnd;
  };
  std::vector<std::string> trace = f.Run(steps);
  // Guard entries and the 200 ms end sleep are removed, so the comparison covers only what the
  // pre-check did.
  std::erase_if(trace,
                [](const std::string& e) { return e.rfind("guard", 0) == 0 || e == "sleep 200"; });
  if (!trace.empty() && trace.back() == "close") trace.pop_back();  // closed at every exit
  EXPECT_THAT(trace, ElementsAreArray(GetParam().trace));
  EXPECT_EQ(f.PrintBusy.load(), 0);
  EXPECT_FALSE(f.port.IsOpen());
}

// Between two tries the port is closed, the job sleeps 500 ms, and the port is opened again.
const std::vector<std::string> kReopen = {"close", "sleep 500", "open"};

std::vector<std::string> Seq(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// For example, "silentTwiceThenReady" gets no answer to its first two DLEs, reopens the port, and
// reads 74h on the third DLE, which lets the work run. "fourthReadNeverDecides" reopens once more
// after its 0xFF answer and ends without work even though the fourth answer is 70h.
INSTANTIATE_TEST_SUITE_P(
    Answers, DlePreCheckTest,
    ::testing::Values(DleCase{"ready", {0x71}, {}, {"open", "DLE", "work"}},
                      DleCase{"silentThenBusy", {kSilent, 0x72}, {}, {"open", "DLE", "DLE"}},
                      DleCase{"silentTwiceThenReady",
                              {kSilent, kSilent, 0x74},
                              {},
                              Seq({{"open", "DLE", "DLE"}, kReopen, {"DLE", "work"}})},
                      DleCase{"fourthReadNeverDecides",
                              {kSilent, kSilent, 0xFF, 0x70},
                              {},
                              Seq({{"open", "DLE", "DLE"}, kReopen, {"DLE"}, kReopen, {"DLE"}})},
                      DleCase{"failedReopening",
                              {kSilent, kSilent},
                              {true, false},
                              {"open", "DLE", "DLE", "close", "sleep 500", "open failed"}},
                      DleCase{"otherBitsAreNotLookedAt", {0x75}, {}, {"open", "DLE", "work"}},
                      DleCase{"outsideTheValidRange",
                              {0x6F, 0x78, 0x77},
                              {},
                              Seq({{"open", "DLE", "DLE"}, kReopen, {"DLE"}})}),
    [](const auto& info) { return std::string(info.param.name); });

// The model is upper-cased and then must equal a skip entry exactly: "PoSnEt3" skips, while
// "POSNET3 " with a trailing space, "" and "ELZAB1" do not.
TEST(PrintJobFrameTest, SkipModelsAreComparedUpperCasedAndExactly) {
  struct Case {
    std::string model;
    std::vector<std::string> skipModels;
    bool skips;
  };
  const std::vector<std::string> fiscal = {"POSNET3", "ELZAB"};
  const Case cases[] = {{"posnet3", {"POSNET3"}, true},
                        {"PoSnEt3", {"POSNET3"}, true},
                        {"POSNET3 ", {"POSNET3"}, false},
                        {"ELZAB", {"POSNET3"}, false},
                        {"elzab", fiscal, true},
                        {"ELZAB1", fiscal, false},
                        {"", {"POSNET3"}, false},
                        {std::string(5000, 'p'), fiscal, false},
                        {"POSNET3\xA3", {"POSNET3"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model.substr(0, 20));
    PrintJobFixture f;
    PrintJobSteps steps;
    steps.PortNo = 1;
    steps.PrinterModel = c.model;
    steps.skipModels = c.skipModels;
    f.Run(steps);
    // A skipped job writes nothing to the port, so an empty write list is taken as the sign of a
    // skip.
    EXPECT_EQ(f.port.fake.writes.empty(), c.skips);
  }
}

TEST(PrintJobFrameTest, APortNumberOutside1To255NamesNoPort) {
  // Each of these numbers fails without opening any device path, yet the log line still names the
  // number as given.
  for (const std::int32_t port : {0, -1, 256, 257, 511, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(port);
    PrintJobFixture f;
    const auto trace = f.Run(NotingSteps(f, port));
    EXPECT_THAT(f.port.fake.opened_paths, IsEmpty());
    EXPECT_THAT(trace, ::testing::Contains("log **Blad otwarcia portu:" + std::to_string(port)));
    EXPECT_EQ(f.PrintBusy.load(), 0);
  }
  PrintJobFixture f;
  f.Run(NotingSteps(f, 255));
  // 255 is the highest accepted port, and it opens the device path that ComDevicePath builds for
  // it.
  EXPECT_THAT(f.port.fake.opened_paths, ElementsAre(platform::ComDevicePath(255)));
}

// A deletion that fails leaves the rows and is reported once the job has ended normally; one that
// finds no row says so; a job's transaction waits only a bounded time for rows others hold.
TEST(PrintJobFrameTest, JobRowDeletion) {
  PrintJobFixture f;
  // Deleting order 9 fails with a lock conflict, deleting order 7 affects no row, and deleting
  // order 8 removes its rows through the fake's default.
  f.database.FailSql("orders_id = 9", "lock conflict");
  f.database.OnExec("orders_id = 7", 0);
  PrintJobSteps steps;
  steps.PortNo = 1;
  std::vector<Deletion> results;
  steps.work = [&](PrintJobContext& job) {
    results.push_back(job.DeleteJobRows("delete from paragony where orders_id = 8", {}, "ok 8"));
    results.push_back(job.DeleteJobRows("delete from paragony where orders_id = 7", {}, "ok 7"));
    results.push_back(job.DeleteJobRows("delete from paragony where orders_id = 9", {}, "ok 9"));
    return JobEnd::kNormalEnd;
  };
  // A failed deletion lets the job finish its normal end and then throws JobRowsKept.
  EXPECT_THROW(f.Run(steps), JobRowsKept);
  const auto trace = f.trace.Entries();
  EXPECT_THAT(results, ElementsAre(Deletion::kRemoved, Deletion::kNoRows, Deletion::kFailed));
  // The first four entries (guard, open, DLE, log begin) are skipped. After that, each successful
  // deletion commits and logs its message, the one that finds no rows commits and logs BRAK
  // WIERSZY, and the failed one logs NIEUDANE and rolls back.
  EXPECT_THAT(std::vector<std::string>(trace.begin() + 4, trace.end()),
              ElementsAre("delete rows", "commit", "log ok 8", "delete rows", "commit",
                          "log   BRAK WIERSZY ZLECENIA - BEZ WYDRUKU", "delete rows",
                          "log   NIEUDANE USTAWIENIE/USUWANIE", "rollback", "sleep 200", "close",
                          "guard released", "log end", "save"));
  // The job opens a single transaction, and it uses the bounded-wait mode.
  EXPECT_THAT(f.database.TransactionModes(),
              ElementsAre(platform::db::TransactionMode::kBoundedWait));
}

}  // namespace
}  // namespace server
