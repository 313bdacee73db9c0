#include "server/print_job_frame.h"

#include <algorithm>
#include <optional>

#include "platform/text/cp1250.h"
#include "printer/receipt_commands.h"

namespace server {
namespace {

constexpr int kEndPauseMs = 200;
constexpr int kReopenPauseMs = 500;
constexpr int kDleReads = 4;
constexpr int kLastDecidingRead = 3;

// The busy guard held by one job: taken by one compare-and-set from 0 to 1, released once, and
// only by its holder, so a late release can never free the guard of a job that came after.
class PrintBusyHold {
 public:
  explicit PrintBusyHold(std::atomic<int>& busy) : busy_(busy) {
    int expected = 0;
    held_ = busy_.compare_exchange_strong(expected, 1);
  }
  ~PrintBusyHold() { Release(); }
  PrintBusyHold(const PrintBusyHold&) = delete;
  PrintBusyHold& operator=(const PrintBusyHold&) = delete;

  bool Taken() const { return held_; }
  void Release() {
    if (!held_) return;
    held_ = false;
    busy_.store(0);
  }

 private:
  std::atomic<int>& busy_;
  bool held_ = false;
};

bool ValidDleAnswer(std::uint8_t status) {
  return status >= 0x70 && status <= 0x77;
}

void RunStep(const JobStep& step, PrintJobContext& job) {
  if (step) step(job);
}

void SaveLog(Log& log) {
  if (log.Enabled()) log.Save();
}

void BusyExit(Log& log) {
  log.Line("--trwa drukowanie");
  SaveLog(log);
}

void PortFailureExit(PrintJobContext& job, const PrintJobSteps& steps, PrintBusyHold& hold) {
  job.log().Line("**Blad otwarcia portu:" + std::to_string(job.PortNo()));
  job.link().CloseComPort();
  job.clock().Sleep(kEndPauseMs);
  RunStep(steps.portFailure, job);
  hold.Release();
  job.log().Line("end");
  SaveLog(job.log());
  job.FreeDatabaseObjects();
}

void AbortExit(PrintJobContext& job, PrintBusyHold& hold) {
  job.link().CloseComPort();
  job.FreeDatabaseObjects();
  hold.Release();
}

void FurtherExit(PrintJobContext& job, PrintBusyHold& hold) {
  job.link().CloseComPort();
  hold.Release();
  job.FreeDatabaseObjects();
}

void NormalEnd(PrintJobContext& job, const PrintJobSteps& steps, PrintBusyHold& hold) {
  if (steps.endOrder == NormalEndOrder::kWaitThenClose) {
    job.clock().Sleep(kEndPauseMs);
    job.link().CloseComPort();
  } else {
    job.link().CloseComPort();
    job.clock().Sleep(kEndPauseMs);
  }
  hold.Release();
  job.log().Line("end");
  SaveLog(job.log());
  job.FreeDatabaseObjects();
}

// Steps 4 to 10 of the frame, with the guard taken and the database objects made.
void RunJob(PrintJobContext& job, const PrintJobSteps& steps, PrintBusyHold& hold) {
  RunStep(steps.beforePort, job);
  if (job.Stopped()) return AbortExit(job, hold);
  if (!job.ConnectPrinter()) return PortFailureExit(job, steps, hold);
  RunStep(steps.afterPortOpen, job);
  if (!SkipsDlePreCheck(job.PrinterModel(), steps.skipModels) && !DlePreCheckPasses(job)) {
    return AbortExit(job, hold);
  }
  if (job.Stopped()) return AbortExit(job, hold);
  job.log().Line("begin");
  switch (steps.work ? steps.work(job) : JobEnd::kNormalEnd) {
    case JobEnd::kNormalEnd:
      return NormalEnd(job, steps, hold);
    case JobEnd::kFurtherExit:
      return FurtherExit(job, hold);
    case JobEnd::kAbortExit:
      return AbortExit(job, hold);
  }
}

// The error exit's port step: a receipt that the error left open in the printer is cancelled
// while the port still takes it, then the port is closed.
void ClosePortAfterError(printer::PrinterLink& link, const PrintJobContext* job) {
  if (job && job->ReceiptOpen() && link.IsOpen()) {
    try {
      printer::CancelReceipt(link);
    } catch (const std::exception&) {
      // The port is closed next either way; the job's own error is what counts.
    }
  }
  link.CloseComPort();
}

}  // namespace

PrintJobContext::PrintJobContext(printer::PrinterLink& link, platform::db::Database& database,
                                 Log& log, platform::Clock& clock, std::int32_t portNo,
                                 std::string printerModel, int dataSetCount)
    : link_(link),
      log_(log),
      clock_(clock),
      portNo_(portNo),
      printerModel_(std::move(printerModel)),
      transaction_(database.NewTransaction(platform::db::TransactionMode::kBoundedWait)) {
  for (int i = 0; i < dataSetCount; ++i) dataSets_.push_back(transaction_->NewDataSet());
}

PrintJobContext::~PrintJobContext() {
  // Reached with the objects still alive only after an error; destroying the transaction rolls it
  // back.
  dataSets_.clear();
}

bool PrintJobContext::ConnectPrinter() {
  if (portNo_ < 1 || portNo_ > 255) return false;
  return link_.ConnectPrinter(static_cast<std::uint8_t>(portNo_));
}

Deletion PrintJobContext::DeleteJobRows(const std::string& sql, const SqlParams& params,
                                        const std::string& successLine) {
  std::int64_t removed = 0;
  try {
    auto& statement = dataSet();
    statement.SetSql("");
    statement.SetSql(sql);
    for (const auto& [name, value] : params) statement.SetParam(name, value);
    statement.ExecSql();
    removed = statement.RowsAffected();
    transaction_->Commit();
  } catch (const std::exception& error) {
    deletionError_ = error.what();
    log_.Line(kDeletionFailedLine);
    RollbackQuietly();
    return Deletion::kFailed;
  }
  if (removed == 0) {
    log_.Line(kRowsGoneLine);
    return Deletion::kNoRows;
  }
  if (!successLine.empty()) log_.Line(successLine);
  return Deletion::kRemoved;
}

void PrintJobContext::RollbackQuietly() {
  try {
    if (transaction_->Active()) transaction_->Rollback();
  } catch (const std::exception&) {
    // The transaction ends with the objects; the deletion's own error is what counts.
  }
}

void PrintJobContext::FreeDatabaseObjects() {
  dataSets_.clear();
  if (!transaction_) return;
  auto transaction = std::move(transaction_);
  if (transaction->Active()) transaction->Rollback();
}

bool SkipsDlePreCheck(const std::string& printerModel, const std::vector<std::string>& skipModels) {
  const std::string model = platform::UpperAscii(printerModel);
  return std::find(skipModels.begin(), skipModels.end(), model) != skipModels.end();
}

bool DlePreCheckPasses(PrintJobContext& job) {
  for (int read = 1; read <= kDleReads; ++read) {
    if (job.Stopped()) return false;
    if (read > 2) {
      job.link().CloseComPort();
      job.clock().Sleep(kReopenPauseMs);
      if (!job.ConnectPrinter()) return false;
    }
    const std::uint8_t status = job.link().ReadDleStatus();
    if (read > kLastDecidingRead) return false;  // three reads may let a job go on, not four
    if (ValidDleAnswer(status)) return (status & 0x02) == 0;
  }
  return false;
}

void PrintJobFrame::Run(const PrintJobSteps& steps) {
  // A job that would start after a stop that ends the running job touches nothing: its rows wait
  // for the next start of the program.
  if (services_.link.Interrupted()) return;
  PrintBusyHold hold(services_.PrintBusy);
  if (!hold.Taken()) return BusyExit(services_.log);
  // Numbers are written with "." as the decimal separator: the program sets LC_NUMERIC to "C"
  // once at start, before any thread exists (setlocale is not safe while other threads run, and a
  // fiscal receipt may run on a connection thread).
  std::optional<PrintJobContext> job;
  std::string deletionError;
  try {
    job.emplace(services_.link, services_.POS1, services_.log, services_.clock, steps.PortNo,
                steps.PrinterModel, steps.dataSetCount);
    RunJob(*job, steps, hold);
    deletionError = job->DeletionError();
  } catch (...) {
    // Error exit: the port closed, the objects freed, the guard released; the error goes on. An
    // error after the guard was released (a rollback that fails while the objects are freed) must
    // not touch the port, which may belong to the job that holds the guard now.
    if (hold.Taken()) ClosePortAfterError(services_.link, job ? &*job : nullptr);
    try {
      if (job) job->FreeDatabaseObjects();
    } catch (const std::exception&) {
      // A rollback that fails too must not hide the job's own error.
    }
    job.reset();
    hold.Release();
    throw;
  }
  if (!deletionError.empty()) {
    throw JobRowsKept(std::string(kDeletionFailedLine).substr(2) + ": " + deletionError);
  }
}

}  // namespace server
