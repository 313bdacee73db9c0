#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/desktop/main_thread.h"
#include "platform/serial/serial_port.h"
#include "printer/printer_link.h"
#include "server/fiskalna_jobs.h"
#include "server/log.h"
#include "server/log_save.h"
#include "server/log_view.h"
#include "server/poll.h"
#include "tests/fakes/fake_error_popup.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/temp_folder.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace jobstest {

// The system clock that a test can move on, so that the poll's pauses pass without waiting for
// them; its pauses are real. Used by the test's thread only.
class MovableClock final : public platform::Clock {
 public:
  std::chrono::system_clock::time_point Now() override {
    return platform::SystemClock().Now() + offset;
  }
  void Sleep(int milliseconds) override { platform::SystemClock().Sleep(milliseconds); }

  std::chrono::system_clock::duration offset{};
};

// The program's jobs and poll for terminal 2 on a fresh database of the test server, with a
// simulated printer on COM1 of a private folder, the real serial layer and clock, and the log
// saved to fisk.log in that folder. Logging is on. The poll's clock can be moved on (pollClock).
// The database holds the schema only unless told; the fiscal receipt runs with stand-in rate reads
// and composition unless given the real ones.
class JobsOnServer {
 public:
  explicit JobsOnServer(testsupport::TestDatabase::Contents contents =
                            testsupport::TestDatabase::Contents::kSchemaOnly,
                        server::ReceiptParts parts = StandInReceiptParts())
      : database(contents), receiptParts(std::move(parts)) {
    setenv("FISKALNA_COM_DIR", folder.Path().c_str(), 1);
    state.settings.TerminalId = std::string(1, '2');  // GCC 12 warns wrongly on "2"
    state.POS1 = platform::db::NewFirebirdDatabase(database.Params());
    state.POS1->Connect();
  }

  // One job row; the values are bound as parameters.
  void Insert(std::int32_t orders, std::int32_t terminal, const std::string& kind,
              const std::string& model, std::int32_t port, std::int32_t queue,
              platform::db::Value from = platform::db::Null{},
              platform::db::Value to = platform::db::Null{}) {
    database.Execute(
        "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka, data_od, "
        "data_do) values (:o, :t, :k, :m, :p, :q, :f, :d)",
        {{"o", std::int64_t{orders}},
         {"t", std::int64_t{terminal}},
         {"k", kind},
         {"m", model},
         {"p", std::int64_t{port}},
         {"q", std::int64_t{queue}},
         {"f", std::move(from)},
         {"d", std::move(to)}});
  }
  // "terminal kind" of every row left, in insertion order.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const auto& row : database.Query("select terminal_id, poprawny from paragony",
                                          {"terminal_id", "poprawny"})) {
      rows.push_back(std::to_string(std::get<std::int64_t>(row.at("TERMINAL_ID"))) + " " +
                     std::get<std::string>(row.at("POPRAWNY")));
    }
    return rows;
  }
  // The lines of the log file without their CR LF.
  std::vector<std::string> LogFileLines() const {
    std::vector<std::string> lines;
    std::istringstream in(fakes::ReadBytes(folder.Path() / "fisk.log"));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line.rfind("ZAPIS - ", 0) == 0 ? "ZAPIS - " : line);
    }
    return lines;
  }
  std::vector<std::string> FrameBodies() const {
    std::vector<std::string> bodies;
    for (const auto& frame : printer.Frames()) bodies.push_back(frame.body);
    return bodies;
  }

  // Rate reads and a composition that send nothing: the receipt job around them is what is tested.
  static server::ReceiptParts StandInReceiptParts() {
    server::ReceiptParts parts;
    parts.readDatabaseVatRates = [](platform::db::DataSet&) { return server::VatRates{}; };
    parts.readReceipt = [](server::PrintJobContext&, std::int32_t, const server::Settings&,
                           const server::VatRates&) { return server::ReceiptPlan{}; };
    parts.readPrinterRateTable = [](printer::PrinterLink&) {
      return server::PrinterRates{23, 8, 5, 0, 0, 0, 0};
    };
    parts.sendReceipt = [](server::PrintJobContext&, const server::ReceiptPlan&,
                           const server::ReceiptInputs&) { return server::ReceiptEnd::kComposed; };
    return parts;
  }

  fakes::TempFolder folder;
  testsupport::TestDatabase database{testsupport::TestDatabase::Contents::kSchemaOnly};
  simulator::PrinterSimulator printer{folder.Path().string(), 1};
  server::ProgramState state;
  std::unique_ptr<platform::SerialPort> port = platform::MakeTtySerialPort();
  platform::Clock& clock = platform::SystemClock();
  fakes::FakeMessageBoxes boxes;
  printer::PrinterLink link{*port, clock, boxes};
  server::MemoryLogView view;
  platform::DirectMainThread mainThread;
  server::LogSave logSave{view, folder.Path() / "fisk.log", clock, boxes};
  server::Log log{view, mainThread, [this] { logSave.Run(); }, true};
  fakes::FakeErrorPopup popup;
  server::ReceiptParts receiptParts;
  server::FiskalnaJobs jobs{state, link, log, clock, popup, boxes, receiptParts};
  server::PlainStatusWindow window;
  MovableClock pollClock;
  server::Poll poll{
      state, {window, boxes, pollClock, jobs, [this](const std::string& line) { log.Line(line); }}};
};

}  // namespace jobstest
