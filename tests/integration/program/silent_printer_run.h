#pragma once

// The program as a process (program_run.h) on a database of its own, with a printer on COM1 that
// never answers: a job on it holds the main thread in its status reads, about 10 s each. For tests
// and benchmarks that need the main thread busy.
#include <chrono>
#include <cstdint>
#include <string>

#include "tests/integration/program/program_run.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace programtest {

// Queues a daily closing of terminal 1 on COM1, with the queue order given.
inline void QueueDailyClosing(const testsupport::TestDatabase& database, int kolejka = 0) {
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka) "
      "values (-100, 1, 'Z', 'POSNET', 1, :q)",
      {{"q", std::int64_t{kolejka}}});
}

// Queues the fiscal receipt of an order for terminal 1 on COM1, printer model POSNET, queue order
// 0.
inline void QueueReceipt(const testsupport::TestDatabase& database, int ordersId) {
  database.Execute(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka) "
      "values (:o, 1, 'T', 'POSNET', 1, 0)",
      {{"o", std::int64_t{ordersId}}});
}

struct SilentPrinterRun {
  explicit SilentPrinterRun(testsupport::TestDatabase::Contents contents =
                                testsupport::TestDatabase::Contents::kSchemaOnly)
      : database(contents) {
    printer.SetBehaviour(simulator::Behaviour::kSilent);
  }
  // Writes the INI file (fiskalnaLines as ProgramRun::WriteIni takes them) and starts the program;
  // true once it listens.
  bool Start(const std::string& fiskalnaLines = "") {
    run.WriteIni(database.Params().databaseName, fiskalnaLines);
    run.Start();
    return run.WaitForStderr("Nasłuchiwanie...");
  }
  // Queues a daily closing and waits until the poll's job on it asks the printer for its status;
  // false when it has not within the limit.
  bool StartJob(int kolejka = 0, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const std::size_t asked = printer.StatusRequests().size();
    QueueDailyClosing(database, kolejka);
    return printer.WaitForStatusRequests(asked + 1, limit);
  }

  testsupport::TestDatabase database;
  ProgramRun run;
  simulator::PrinterSimulator printer{run.Dir().string(), 1};
};

}  // namespace programtest
