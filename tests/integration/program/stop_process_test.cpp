// How the program as a process stops and what its process survives: a stop signal while a job
// holds a silent printer, a second stop signal that ends the running job (a receipt in the middle
// or in a long pause, the status reads after it) and a third that ends the program, standard error
// piped into a reader that has ended, standard descriptors closed at start, and a user's locale
// that writes numbers with a comma.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/intake/test_client.h"
#include "tests/integration/program/program_run.h"
#include "tests/integration/program/silent_printer_run.h"
#include "tests/integration/program/stop_signals.h"
#include "tests/support/other_transaction.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using platform::db::Value;
using programtest::ProgramRun;
using programtest::QueueDailyClosing;
using programtest::SendStopSignal;
using programtest::SendTwoStopSignals;
using programtest::SilentPrinterRun;
using programtest::SlowReceiptRun;
using testsupport::TestDatabase;
using namespace std::chrono_literals;

// A terminal's print request of sample order 1001 on COM1, answered "odebrano"; its connection
// stays open while the receipt runs. Null when there was no answer.
std::unique_ptr<intaketest::TestClient> RequestOrder1001(const ProgramRun& run) {
  auto terminal = std::make_unique<intaketest::TestClient>(ProgramRun::kPort, run.ListenAddress());
  terminal->Send("POSNET#1001#1\r\n");
  if (terminal->Read(10) != "odebrano\r\n") return nullptr;
  return terminal;
}

Value Counter(const TestDatabase& database) {
  return database
      .Query("select orders_print_fiscal from orders where orders_id = 1001",
             {"orders_print_fiscal"})
      .at(0)
      .at("ORDERS_PRINT_FISCAL");
}

// The receipt that a second stop ended before its end: cancelled last, never ended, its order
// marked and queued again.
void ExpectCancelledAndQueuedAgain(const SlowReceiptRun& p) {
  const auto frames = p.printer.Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_THAT(frames.back().body, ::testing::StartsWith("prncancel"));
  EXPECT_EQ(p.Frames("trend"), 0u);
  EXPECT_EQ(Counter(p.database), Value{std::int64_t{-100}});
  const auto rows = p.database.Query("select orders_id from paragony", {"orders_id"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("ORDERS_ID"), Value{std::int64_t{1001}});
}

// A service manager kills a program that has not ended 90 s after its stop signal, possibly in
// the middle of a receipt: from the signal on no job may start, the running one ends as it
// would, and then the program ends.
TEST(StopProcessTest, AStopSignalDuringAJobStartsNoFurtherJob) {
  TestDatabase database(TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  printer.QueueDleAnswer("");      // silent for one status read (10 s)...
  printer.QueueDleAnswer("\x72");  // ...then busy: the job gives up and its row stays queued
  printer.SetDefaultDleAnswer("\x72");
  run.WriteIni(database.Params().databaseName);
  run.Start();
  ASSERT_TRUE(run.WaitForStderr("Nasłuchiwanie...")) << run.Stderr();
  QueueDailyClosing(database, 0);
  QueueDailyClosing(database, 1);
  ASSERT_TRUE(printer.WaitForStatusRequests(1, 10s)) << run.Stderr();

  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(60s), 0) << run.Stderr();
  // The running job's two reads, and no job after it.
  EXPECT_EQ(printer.StatusRequests(), "\x10\x10");
  EXPECT_EQ(database.Query("select orders_id from paragony", {"orders_id"}).size(), 2u);
}

// The orderly stop waits for the running job, up to 40 s on a silent printer; a second Ctrl+C or
// SIGTERM ends that job at once. A job that had not begun to print takes its abort exit: its row
// stays for the next start, and the program ends as after an orderly stop. The job runs on the
// main thread (a row of the poll) or on a connection thread (a terminal's request, which the stop
// waits for once the event loop has ended).
TEST(StopProcessTest, ASecondStopSignalEndsTheRunningJobAtOnceAndItsRowStays) {
  for (const bool request : {false, true}) {
    SCOPED_TRACE(request ? "a terminal's request" : "a row of the poll");
    SilentPrinterRun p(TestDatabase::Contents::kSampleData);
    ASSERT_TRUE(p.Start()) << p.run.Stderr();
    std::unique_ptr<intaketest::TestClient> terminal;
    if (request) {
      terminal = RequestOrder1001(p.run);
      ASSERT_TRUE(terminal) << p.run.Stderr();
      ASSERT_TRUE(p.printer.WaitForStatusRequests(1, 10s)) << p.run.Stderr();
    } else {
      ASSERT_TRUE(p.StartJob(0, 10s)) << p.run.Stderr();
    }

    ASSERT_TRUE(SendStopSignal(p.run, SIGINT));
    if (request) {
      // The listening socket closes just before the event loop ends.
      ASSERT_TRUE(ProgramRun::WaitFor(
          [&] {
            return !intaketest::TestClient(ProgramRun::kPort, p.run.ListenAddress()).Connected();
          },
          10s));
    }
    ASSERT_TRUE(SendStopSignal(p.run, SIGTERM));
    EXPECT_EQ(p.run.WaitForExit(30s), 0) << p.run.Stderr();
    // The first status read of the pre-check was cut short, and no other followed.
    EXPECT_EQ(p.printer.StatusRequests(), "\x10");
    EXPECT_EQ(p.database.Query("select orders_id from paragony", {"orders_id"}).size(), 1u);
  }
}

// A receipt that a second stop interrupts after its second line gets no further line and no end:
// it is cancelled, the order is marked and queued again, fisk.log says so with logging off, and
// the program ends. Once it runs again the order prints in full, once. The receipt runs on the
// main thread (a row of the poll) or on a connection thread (a terminal's request), whose booking
// the main thread carries out while the stop waits for the request.
TEST(StopProcessTest, ASecondStopSignalDuringAReceiptCancelsItAndQueuesTheOrderAgain) {
  for (const bool request : {false, true}) {
    SCOPED_TRACE(request ? "a terminal's request" : "a row of the poll");
    SlowReceiptRun p;
    ASSERT_TRUE(p.Start()) << p.run.Stderr();
    std::unique_ptr<intaketest::TestClient> terminal;
    if (request) {
      terminal = RequestOrder1001(p.run);
      ASSERT_TRUE(terminal) << p.run.Stderr();
    } else {
      p.QueueOrder1001();
    }
    ASSERT_TRUE(p.WaitForFrames("trline", 2)) << p.run.Stderr();

    ASSERT_TRUE(SendTwoStopSignals(p.run));
    EXPECT_EQ(p.run.WaitForExit(30s), 0) << p.run.Stderr();
    ASSERT_NO_FATAL_FAILURE(ExpectCancelledAndQueuedAgain(p));
    // The view wraps the line at its width after a blank; the file holds it as the view shows it.
    std::string log = fakes::ReadBytes(p.run.Dir() / "fisk.log");
    for (auto at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at)) {
      log.erase(at, 2);
    }
    EXPECT_THAT(log, ::testing::HasSubstr("NIEDOKONCZONY PARAGON zamowienia 1001: program "
                                          "zatrzymany w trakcie paragonu"));

    const std::size_t before = p.printer.Frames().size();
    p.run.WriteIni(p.database.Params().databaseName, "logowanie=0\n");
    p.run.Start();
    ASSERT_TRUE(ProgramRun::WaitFor(
        [&] { return p.Frames("trend") == 1 && Counter(p.database) != Value{std::int64_t{-100}}; },
        60s))
        << p.run.Stderr();
    std::vector<std::string> again;
    const auto all = p.printer.Frames();
    for (auto frame = all.begin() + static_cast<std::ptrdiff_t>(before); frame != all.end();
         ++frame) {
      again.push_back(frame->body.substr(0, frame->body.find('\t')));
    }
    EXPECT_EQ(std::count(again.begin(), again.end(), "trinit"), 1);
    EXPECT_EQ(std::count(again.begin(), again.end(), "trline"), 5);
    EXPECT_EQ(Counter(p.database), Value{std::int64_t{-99}});
    EXPECT_TRUE(p.database.Query("select orders_id from paragony", {"orders_id"}).empty());
    p.run.Signal(SIGTERM);
    EXPECT_EQ(p.run.WaitForExit(), 0);
  }
}

// A second stop during the status reads after the receipt's end: the reads end at once as a
// silent printer's, so the receipt counts as printed, and the program ends.
TEST(StopProcessTest, ASecondStopSignalDuringTheStatusReadsAfterTheReceiptCountsItPrinted) {
  SlowReceiptRun p;
  p.printer.SetDefaultEnqAnswer("");  // takes the receipt, then stays silent
  ASSERT_TRUE(p.Start()) << p.run.Stderr();
  p.QueueOrder1001();
  ASSERT_TRUE(ProgramRun::WaitFor(
      [&] { return p.printer.StatusRequests().find('\x05') != std::string::npos; }, 30s))
      << p.run.Stderr();

  ASSERT_TRUE(SendTwoStopSignals(p.run));
  EXPECT_EQ(p.run.WaitForExit(30s), 0) << p.run.Stderr();
  EXPECT_EQ(p.Frames("trend"), 1u);
  EXPECT_EQ(p.Frames("prncancel"), 0u);
  EXPECT_EQ(Counter(p.database), Value{std::int64_t{1}});
  EXPECT_TRUE(p.database.Query("select orders_id from paragony", {"orders_id"}).empty());
  // Counted without the printer's word: said in fisk.log, for someone to check the printout. The
  // line names the stop, not reads that it cut short.
  EXPECT_TRUE(p.run.WaitForLogFile("NIEPOTWIERDZONY PARAGON zamowienia 1001", 10s));
  const std::string err = p.run.Stderr();
  EXPECT_THAT(err, ::testing::HasSubstr("NIEPOTWIERDZONY PARAGON zamowienia 1001: program "
                                        "zatrzymany przed potwierdzeniem paragonu przez drukarke "
                                        "na COM1"));
  EXPECT_THAT(err, ::testing::HasSubstr(", zaliczony jako wydrukowany - sprawdz"));
  EXPECT_THAT(err, ::testing::Not(::testing::HasSubstr("odczyt 5")));
}

// The receipt's pauses (the INI's timeout, here a minute before each line) are cut short by the
// second stop as the printer's waits are: the program ends within seconds, the receipt cancelled
// and its order queued again.
TEST(StopProcessTest, ASecondStopSignalCutsTheReceiptsLongPauseShort) {
  SlowReceiptRun p;
  ASSERT_TRUE(p.Start(60'000)) << p.run.Stderr();
  p.QueueOrder1001();
  ASSERT_TRUE(p.WaitForFrames("trinit", 1)) << p.run.Stderr();

  ASSERT_TRUE(SendTwoStopSignals(p.run));
  EXPECT_EQ(p.run.WaitForExit(15s), 0) << p.run.Stderr();
  ExpectCancelledAndQueuedAgain(p);
  EXPECT_EQ(p.Frames("trline"), 0u);
}

// A third stop ends the program at once, by the signal's default action, however long the stop
// still has to wait: here for a terminal's request whose row waits for a table that another
// transaction has reserved (up to 10 s), which a second stop cannot cut short.
TEST(StopProcessTest, AThirdStopSignalEndsTheProgramAtOnce) {
  TestDatabase database(TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  run.WriteIni(database.Params().databaseName);
  run.Start();
  ASSERT_TRUE(run.WaitForStderr("Nasłuchiwanie...")) << run.Stderr();
  const testsupport::TableReservation reservation(database.Params(), "PARAGONY");
  intaketest::TestClient terminal(ProgramRun::kPort, run.ListenAddress());
  terminal.Send("POSNET#1001#1\r\n");
  ASSERT_TRUE(run.WaitForStderr("--- END")) << run.Stderr();

  ASSERT_TRUE(SendStopSignal(run, SIGTERM));
  ASSERT_TRUE(SendStopSignal(run, SIGINT));
  EXPECT_EQ(run.WaitForExit(2s), -1) << "the second stop does not end the program";
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(20s), 128 + SIGTERM) << run.Stderr();
}

// Started with standard descriptors closed, the program must not let descriptors of its own take
// their numbers: log lines written to standard error would go into them (the toolkit's eventfd,
// a database connection's socket).
TEST(StopProcessTest, StandardDescriptorsClosedAtStartHoldDevNull) {
  const std::vector<int> cases[] = {{2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    TestDatabase database(TestDatabase::Contents::kSchemaOnly);
    ProgramRun run;
    simulator::PrinterSimulator printer(run.Dir().string(), 1);
    run.WriteIni(database.Params().databaseName);
    QueueDailyClosing(database, 0);
    run.LeaveClosedAtStart(closed);
    run.Start();
    // The job's log is saved once it has ended: its lines have been written by then.
    ASSERT_TRUE(run.WaitForLogFile("ZAPIS")) << "exit status " << run.WaitForExit(0s);
    for (int fd : closed) EXPECT_EQ(run.DescriptorTarget(fd), "/dev/null") << fd;
    EXPECT_EQ(printer.Frames().size(), 1u);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.WaitForExit(), 0);
  }
}

// Headless, log lines go to standard error; a reader that has ended must not end the server.
TEST(StopProcessTest, AStandardErrorNobodyReadsEndsNothing) {
  TestDatabase database(TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  run.WriteIni(database.Params().databaseName);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ::close(pipeFds[0]);  // the reader has ended
  QueueDailyClosing(database, 0);
  run.Start({"abcd123456", "fiskalna.ini"}, {}, pipeFds[1]);
  ::close(pipeFds[1]);
  ASSERT_TRUE(printer.WaitForFrames(1, 20s)) << "exit status " << run.WaitForExit(0s);
  EXPECT_THAT(printer.Frames()[0].body, ::testing::StrEq("#r"));
  EXPECT_TRUE(run.Running());
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(), 0);
}

// The receipt's quantities are number texts with "." whatever the user's locale says.
TEST(StopProcessTest, NumbersKeepTheirPointInALocaleThatWritesAComma) {
  TestDatabase database;
  ProgramRun run;
  const std::string locales = (run.Dir() / "locales").string();
  const std::string make = "mkdir -p " + locales + " && localedef -i pl_PL -f UTF-8 " + locales +
                           "/pl_PL.UTF-8 >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no pl_PL locale can be made here";
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  run.WriteIni(database.Params().databaseName);
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka) "
      "values (1002, 1, 'T', 'POSNET', 1, 0)");
  run.Start({"abcd123456", "fiskalna.ini"}, {{"LOCPATH", locales}, {"LC_ALL", "pl_PL.UTF-8"}});
  ASSERT_TRUE(ProgramRun::WaitFor(
      [&] {
        for (const auto& frame : printer.Frames()) {
          if (frame.body.rfind("trend", 0) == 0) return true;
        }
        return false;
      },
      20s))
      << run.Stderr();
  std::string lines;
  for (const auto& frame : printer.Frames()) lines += frame.body + "\n";
  EXPECT_THAT(lines, ::testing::HasSubstr("\til1.5\t"));  // 1.5 portions, not 1,5
  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(), 0);
}

}  // namespace
