#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/firebird/database.h"
#include "printer/printer_link.h"
#include "server/log.h"

namespace server {

using SqlParams = std::vector<std::pair<std::string, platform::db::Value>>;

inline constexpr const char* kDeletionFailedLine = "  NIEUDANE USTAWIENIE/USUWANIE";
// Logged when the job's rows were gone before the job could remove them: another job (or the
// point-of-sale side) took them, so this one prints nothing.
inline constexpr const char* kRowsGoneLine = "  BRAK WIERSZY ZLECENIA - BEZ WYDRUKU";

// What became of the job-row deletion.
enum class Deletion {
  kRemoved,  // the rows are gone, the row that started the job among them: the job may print
  kNoRows,   // the statement removed nothing: the job's row was gone already; nothing is printed
  kFailed,   // the statement failed: rolled back, the rows stay for a later tick
};

// The job's rows could not be removed, so it printed nothing and its row stays queued. Thrown by
// the frame once the job has ended normally (port closed, guard released, "end", log saved), so
// that its caller can say it and set the row aside. The message is the database's.
class JobRowsKept : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a job sees of the frame while it runs: the open printer link, its own transaction and data
// sets on the main connection, the log and the clock. Lives from the creation of the database
// objects to the job's exit; used by the job's thread only.
class PrintJobContext {
 public:
  PrintJobContext(printer::PrinterLink& link, platform::db::Database& database, Log& log,
                  platform::Clock& clock, std::int32_t portNo, std::string printerModel,
                  int dataSetCount);
  ~PrintJobContext();
  PrintJobContext(const PrintJobContext&) = delete;
  PrintJobContext& operator=(const PrintJobContext&) = delete;

  printer::PrinterLink& link() { return link_; }
  Log& log() { return log_; }
  platform::Clock& clock() { return clock_; }
  std::int32_t PortNo() const { return portNo_; }
  const std::string& PrinterModel() const { return printerModel_; }
  platform::db::Transaction& transaction() { return *transaction_; }
  platform::db::DataSet& dataSet(std::size_t index = 0) { return *dataSets_.at(index); }

  // Opens COM<PortNo>. A number outside 1..255 names no port: false, without touching the port
  // (the link takes an 8-bit number, and a wrapped number would open some other printer).
  bool ConnectPrinter();

  // The job-row deletion: runs the delete statement on the first data set and commits; then logs
  // successLine when it is not empty and rows were removed. When any of that fails it logs
  // kDeletionFailedLine, rolls back an active transaction and gives kFailed: the rows stay, the
  // job prints nothing and the frame reports the failure once the job has ended normally. When
  // the statement removed no row it logs kRowsGoneLine and gives kNoRows.
  Deletion DeleteJobRows(const std::string& sql, const SqlParams& params,
                         const std::string& successLine);
  // The database's message of a failed deletion; empty when none failed.
  const std::string& DeletionError() const { return deletionError_; }

  // Whether a fiscal receipt has been started in the printer and not yet ended: an error exit
  // then cancels it before the port is closed, so it cannot spoil the next receipt.
  void SetReceiptOpen(bool open) { receiptOpen_ = open; }
  bool ReceiptOpen() const { return receiptOpen_; }

  // Whether a stop that ends the running job at once has come: the link's pauses and waits are
  // then cut short, and the job sends nothing it has not begun.
  bool Stopped() const { return link_.Interrupted(); }

  // Frees the data sets, then the transaction, rolled back first when it is still active.
  void FreeDatabaseObjects();

 private:
  void RollbackQuietly();

  printer::PrinterLink& link_;
  Log& log_;
  platform::Clock& clock_;
  std::int32_t portNo_;
  std::string printerModel_;
  std::unique_ptr<platform::db::Transaction> transaction_;
  std::vector<std::unique_ptr<platform::db::DataSet>> dataSets_;
  std::string deletionError_;
  bool receiptOpen_ = false;
};

// How the job's own work ends.
enum class JobEnd {
  kNormalEnd,    // the frame's normal end
  kFurtherExit,  // the job ended by an exit of its own (the fiscal receipt's missing-rate exit):
                 // the frame closes the port, releases the guard and frees the database objects,
                 // with no log line and no log save
  kAbortExit,    // the job gave up before it removed its rows or printed (a stop that ends the
                 // running job at once): the frame's abort exit, its rows stay queued
};

// The order of the first step of the normal end.
enum class NormalEndOrder { kWaitThenClose, kCloseThenWait };

using JobStep = std::function<void(PrintJobContext&)>;

// Where one job departs from the common order of the frame. Empty steps are skipped.
struct PrintJobSteps {
  std::int32_t PortNo = 0;
  std::string PrinterModel;
  int dataSetCount = 1;
  // Compared exactly with the upper-cased PrinterModel: these models skip the DLE pre-check.
  std::vector<std::string> skipModels{"POSNET3"};
  JobStep beforePort;     // after the database objects exist, before the port is opened
  JobStep afterPortOpen;  // right after the port was opened
  JobStep portFailure;    // in the port-failure exit, after its 200 ms wait
  std::function<JobEnd(PrintJobContext&)> work;  // after "begin"
  NormalEndOrder endOrder = NormalEndOrder::kWaitThenClose;
};

// The frame in which every print job runs: busy guard, decimal separator, database objects,
// printer port, DLE pre-check, "begin", the job's steps, and its exits (busy, port failure,
// abort, error, normal end) with their log lines, log saves, port closing, guard release and
// freeing. Once the clock's pauses are interrupted (a stop that ends the running job at once) no
// job starts, and a job that has not yet logged "begin" ends by the abort exit; its waits and
// status reads end at once, so a job past "begin" reaches its end quickly. The job's transaction
// waits a bounded time for rows that others hold (TransactionMode::kBoundedWait), so a locked row
// never holds the job's thread for long. The error exit cancels a receipt left open in the printer
// before it closes the port. A job whose rows could not be removed ends normally and then throws
// JobRowsKept. Everything it is given is borrowed and must outlive it. Run may be called from any
// thread; the busy guard keeps a second caller away from the printer link while one job runs. The
// database must be usable from the calling thread.
class PrintJobFrame {
 public:
  struct Services {
    std::atomic<int>& PrintBusy;
    platform::db::Database& POS1;
    printer::PrinterLink& link;
    Log& log;
    platform::Clock& clock;
  };

  explicit PrintJobFrame(Services services) : services_(services) {}

  // Runs one job and returns when it has ended by one of its exits. The error exit passes the
  // error on after the port is closed, the database objects are freed and the guard is released;
  // a failed job-row deletion is thrown as JobRowsKept after the normal end.
  void Run(const PrintJobSteps& steps);

 private:
  Services services_;
};

// The DLE pre-check on the open port: at most four reads, the port closed, 500 ms waited and the
// port reopened before reads 3 and 4; the first valid answer (70h..77h) among reads 1 to 3
// decides by its bit 1; a failed reopening fails at once, and so does an interrupted clock.
bool DlePreCheckPasses(PrintJobContext& job);

// True when the model, upper-cased, is one of the skip models.
bool SkipsDlePreCheck(const std::string& printerModel, const std::vector<std::string>& skipModels);

}  // namespace server
