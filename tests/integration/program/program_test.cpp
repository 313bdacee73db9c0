// The program as a process: start-up's outcomes seen from outside, without a display.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/integration/program/program_run.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using programtest::ProgramRun;

TEST(ProgramTest, CompleteStartUpListensPollsPrintsReportsAndStopsOnSigterm) {
  testsupport::TestDatabase database(testsupport::TestDatabase::Contents::kSchemaOnly);
  ProgramRun run;
  simulator::PrinterSimulator printer(run.Dir().string(), 1);
  run.WriteIni(database.Params().databaseName);
  run.Start({"ABCD123456", "fiskalna.ini"});
  ASSERT_TRUE(run.WaitForStderr("Nasłuchiwanie...", std::chrono::seconds(20))) << run.Stderr();
  const auto rowsLeft = [&database] {
    return database.Query("select orders_id from paragony", {"orders_id"}).size();
  };

  // Within two poll ticks of the insert the report is printed and its rows are gone.
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) "
      "values (-100, 1, 'Z', 'POSNET', 1)");
  ASSERT_TRUE(printer.WaitForFrames(1, std::chrono::milliseconds(2500))) << run.Stderr();
  EXPECT_EQ(printer.Frames()[0].body, "#r");
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, data_od, data_do) "
      "values (-100, 1, 'O', 'POSNET', 1, '2026-03-01 13:45', '2026-03-31')");
  ASSERT_TRUE(printer.WaitForFrames(2, std::chrono::milliseconds(2500))) << run.Stderr();
  EXPECT_EQ(printer.Frames()[1].body, "26;3;1;26;3;31;1#o");
  EXPECT_EQ(rowsLeft(), 0u);  // removed and committed before the report was sent

  run.Signal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(), 0) << run.Stderr();
  const std::vector<std::string> lines = run.LogFileLines();
  const std::vector<std::string> oneReport = {"begin", "  zmknieci trm:1", "end", "ZAPIS - "};
  std::vector<std::string> expected = {"Nas\xB3uchiwanie..."};  // start-up's line, saved too
  expected.insert(expected.end(), oneReport.begin(), oneReport.end());
  expected.insert(expected.end(), oneReport.begin(), oneReport.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(run.Stderr().find(testsupport::Server().password), std::string::npos);
}

TEST(ProgramTest, StartUpOutcomesWithoutADisplay) {
  const struct {
    std::vector<std::string> arguments;
    const char* iniDatabase;  // nullptr: no INI file
    mode_t secretsMode;
    int exitStatus;
    std::vector<std::string> stderrHolds;
  } cases[] = {
      // No arguments: every message, then the failed connection; termination was requested.
      {{},
       nullptr,
       0600,
       2,
       {"zły plik ini", "Brak parametru \"serwerSQL\"", "Brak parametru \"databasePos\""}},
      // A database that is not there: the error on standard error, then the program ends.
      {{"abcd123456", "fiskalna.ini"}, "127.0.0.1/1:/nowhere/pos.fdb", 0600, 1, {"127.0.0.1"}},
      // A secrets file that others may read: one message naming it; no code matches.
      {{"abcd123456", "fiskalna.ini"},
       "127.0.0.1/1:/nowhere/pos.fdb",
       0644,
       2,
       {"mogą go czytać inni użytkownicy"}},
  };
  for (const auto& c : cases) {
    ProgramRun run;
    if (c.iniDatabase) run.WriteIni(c.iniDatabase);
    run.WriteSecrets("abcd123456", "topsecret", c.secretsMode);
    run.Start(c.arguments);
    EXPECT_EQ(run.WaitForExit(), c.exitStatus) << run.Stderr();
    for (const auto& text : c.stderrHolds) {
      EXPECT_NE(run.Stderr().find(text), std::string::npos) << text << "\n" << run.Stderr();
    }
    EXPECT_EQ(run.Stderr().find("topsecret"), std::string::npos);
  }
}

}  // namespace
