#pragma once

// Stop signals for the program as a process (program_run.h), and a receipt slow enough to be
// stopped in the middle: for the tests and benchmarks of the stop.
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "tests/integration/program/program_run.h"
#include "tests/integration/program/silent_printer_run.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace programtest {

// Sends the stop signal and waits until the program has taken it: a second of the same kind sent
// before that would be one with it. False when it is still pending after the limit.
inline bool SendStopSignal(const ProgramRun& run, int number = SIGTERM) {
  run.Signal(number);
  return ProgramRun::WaitFor([&] { return !run.SignalPending(number); }, std::chrono::seconds(10));
}

// Two stop signals at least 50 ms apart, the second once the first was taken.
inline bool SendTwoStopSignals(const ProgramRun& run) {
  if (!SendStopSignal(run)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return SendStopSignal(run);
}

// The program on the sample database with the simulated printer as COM1; the receipt of sample
// order 1001 (five lines) takes a pause of kPauseMs (or the one Start is given) before each line
// and before its end.
struct SlowReceiptRun {
  static constexpr int kPauseMs = 1000;

  // Starts the program with logging off; true once it listens.
  bool Start(int pauseMs = kPauseMs) {
    run.WriteIni(database.Params().databaseName,
                 "timeout=" + std::to_string(pauseMs) + "\nlogowanie=0\n");
    run.Start();
    return run.WaitForStderr("Nasłuchiwanie...");
  }
  void QueueOrder1001() const { QueueReceipt(database, 1001); }
  // How many frames so far have a body that begins with the command.
  std::size_t Frames(const std::string& command) const {
    std::size_t count = 0;
    for (const auto& frame : printer.Frames()) count += frame.body.rfind(command, 0) == 0;
    return count;
  }
  bool WaitForFrames(const std::string& command, std::size_t count,
                     std::chrono::seconds limit = std::chrono::seconds(30)) const {
    return ProgramRun::WaitFor([&] { return Frames(command) >= count; }, limit);
  }

  testsupport::TestDatabase database;
  ProgramRun run;
  simulator::PrinterSimulator printer{run.Dir().string(), 1};
};

}  // namespace programtest
