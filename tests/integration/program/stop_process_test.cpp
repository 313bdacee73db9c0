// How the program as a process stops and what its process survives: a stop signal while a job
// holds a silent printer, a second stop signal, standard error piped into a reader that has ended,
// standard descriptors closed at start, and a user's locale that writes numbers with a comma.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/intake/test_client.h"
#include "tests/integration/program/program_run.h"
#include "tests/integration/program/silent_printer_run.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using programtest::ProgramRun;
using programtest::QueueDailyClosing;
using programtest::SilentPrinterRun;
using testsupport::TestDatabase;
using namespace std::chrono_literals;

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
// SIGTERM must not have to wait for it.
TEST(StopProcessTest, ASecondStopSignalDuringAJobEndsTheProgramAtOnce) {
  SilentPrinterRun p(TestDatabase::Contents::kSchemaOnly);
  ASSERT_TRUE(p.Start()) << p.run.Stderr();
  ASSERT_TRUE(p.StartJob(0, 10s)) << p.run.Stderr();

  p.run.Signal(SIGTERM);
  // Two of one kind that wait together are one: the second goes once the first is taken.
  ASSERT_TRUE(ProgramRun::WaitFor([&] { return !p.run.SignalPending(SIGTERM); }, 10s));
  p.run.Signal(SIGTERM);
  EXPECT_EQ(p.run.WaitForExit(20s), 128 + SIGTERM) << p.run.Stderr();
}

// After the event loop the orderly stop still waits for the requests in service: here a
// terminal's receipt on a silent printer.
TEST(StopProcessTest, ASecondStopSignalWhileARequestIsInServiceEndsTheProgramAtOnce) {
  SilentPrinterRun p(TestDatabase::Contents::kSampleData);
  ASSERT_TRUE(p.Start()) << p.run.Stderr();
  intaketest::TestClient terminal(ProgramRun::kPort, p.run.ListenAddress());
  terminal.Send("POSNET#1001#1\r\n");
  ASSERT_EQ(terminal.Read(10), "odebrano\r\n") << p.run.Stderr();
  ASSERT_TRUE(p.printer.WaitForStatusRequests(1, 10s)) << p.run.Stderr();

  p.run.Signal(SIGINT);
  // The listening socket closes just before the event loop ends.
  ASSERT_TRUE(ProgramRun::WaitFor(
      [&] { return !intaketest::TestClient(ProgramRun::kPort, p.run.ListenAddress()).Connected(); },
      10s));
  p.run.Signal(SIGTERM);
  EXPECT_EQ(p.run.WaitForExit(20s), 128 + SIGTERM) << p.run.Stderr();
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
