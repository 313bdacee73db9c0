#include "server/poll.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/text/str_to_int.h"
#include "platform/text/visible_text.h"
#include "server/date_time_text.h"
#include "server/job_error_text.h"
#include "server/print_job_frame.h"
#include "server/receipt_data_error.h"

namespace server {
namespace {

// Dialect 1: the kinds are string constants in double quotes. The record key tells a row from a
// new one of the same values.
const char* const kSelectJobs =
    "select p.*, p.rdb$db_key as row_key from paragony p where terminal_id = :terminal_id and "
    "poprawny in (\"T\", \"Z\", \"O\") order by kolejka, poprawny";

class TickFlag {
 public:
  explicit TickFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~TickFlag() { flag_ = false; }
  TickFlag(const TickFlag&) = delete;
  TickFlag& operator=(const TickFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void Poll::TdrukTimer() {
  if (FirstTick) FirstTick = !services_.window.ShowTrayIcon();
  if (ticking_) return;
  const TickFlag tick(ticking_);
  if (state_.counters.ClientThreadCount.load() != 0 || StopRequested()) return;
  try {
    RunTick();
    errorShown_ = false;
  } catch (const std::exception& e) {
    if (!errorShown_) {
      errorShown_ = true;
      services_.boxes.ShowError(e.what());
    }
  }
}

void Poll::RunTick() {
  if (!state_.POS1) return;
  auto& database = *state_.POS1;
  if (!database.Connected()) {
    try {
      database.Connect();
    } catch (const std::exception&) {
      // The connection test below reports it.
    }
  }
  if (!database.TestConnected()) {
    services_.logLine(LongTimeText(services_.clock.Now()) + " ---Brak polaczenia z baza---");
    return;
  }
  const std::optional<Chosen> chosen = ChooseRow();
  // A stop asked for during the selection still starts nothing.
  if (!chosen || StopRequested()) return;
  Run(*chosen);
}

// Reads the whole queue and takes its first row that can be started and does not wait beside it;
// when there is none, the waiting row whose turn it is. Rows that never can start are passed over
// (and said once). What is remembered of rows no longer in the queue is forgotten, so a new row
// of the same values is a row like any other. The tick's transaction and query end before a job
// starts; the tick only reads, so its transaction is a read-only one, which costs the server less
// at every tick.
std::optional<Poll::Chosen> Poll::ChooseRow() {
  auto transaction = state_.POS1->NewTransaction(platform::db::TransactionMode::kReadOnly);
  auto query = transaction->NewDataSet();
  query->SetSql(kSelectJobs);
  query->SetParam("terminal_id", std::int64_t{platform::StrToInt(state_.settings.TerminalId)});
  query->Open();
  std::optional<Chosen> first;
  std::vector<Chosen> waiting;
  std::set<JobRowKey> present;
  for (; !query->Eof(); query->Next()) {
    JobRowReading reading = ReadJobRow(*query);
    present.insert(reading.key);
    if (!reading.row) {
      PassOver(reading);
    } else if (waiting_.Waits(reading.key)) {
      waiting.push_back({std::move(*reading.row), reading.key, reading.description});
    } else if (!first) {
      first = Chosen{std::move(*reading.row), reading.key, reading.description};
    }
  }
  waiting_.KeepOnly(present);
  std::erase_if(passedOver_, [&present](const auto& key) { return present.count(key) == 0; });
  if (first) return first;
  std::vector<JobRowKey> keys;
  for (const Chosen& row : waiting) keys.push_back(row.key);
  const auto turn = waiting_.Turn(keys, services_.clock.Now());
  if (!turn) return std::nullopt;
  return std::move(waiting[*turn]);
}

void Poll::PassOver(const JobRowReading& reading) {
  if (!passedOver_.insert(reading.key).second) return;
  services_.logLine("--pominiety wiersz paragony (" + platform::VisibleText(reading.problem) +
                    "): " + reading.description);
}

// Runs the row's job. A row that cannot print now is set aside and said once; one that waited and
// ran without such a failure waits no more.
void Poll::Run(const Chosen& chosen) {
  const auto started = services_.clock.Now();
  try {
    if (Dispatch(chosen.job)) waiting_.Forget(chosen.key);
  } catch (const ReceiptDataError& error) {
    if (waiting_.OrderFailed(chosen.key, error.what())) SayBadOrder(chosen, error.what());
  } catch (const JobRowsKept& error) {
    const auto now = services_.clock.Now();
    const auto pause = std::max<std::chrono::system_clock::duration>(
        kRemovalRetryPause, kRemovalRetryFactor * (now - started));
    if (waiting_.RemovalFailed(chosen.key, error.what(), now, now + pause)) {
      services_.boxes.ShowError(error.what());
    }
  }
}

void Poll::SayBadOrder(const Chosen& chosen, const std::string& reason) {
  services_.logLine("--pominiety wiersz paragony (" + platform::VisibleText(reason) +
                    "): " + chosen.description);
  services_.boxes.ShowError(BadOrderText(chosen.job.OrdersId, reason));
}

// Starts the job of the row's kind; false when a fiscal receipt was not started because the
// printer is busy.
bool Poll::Dispatch(const JobRow& job) {
  auto& jobs = services_.jobs;
  if (job.kind == "N") {
    jobs.WydrukNIEFiskalny(job.OrdersId, job.PortNo, job.PrinterModel);
  } else if (job.kind == "O") {
    jobs.RaportOkresowy(job.PortNo, job.JobTerminal, job.PrinterModel, *job.DataOd, *job.DataDo,
                        job.OrdersId);
  } else if (job.kind == "Z") {
    jobs.ZamykanieDoby(job.PortNo, job.JobTerminal, job.PrinterModel, job.OrdersId);
  } else if (state_.counters.PrintBusy.load() == 0) {
    jobs.WydrukFiskalny(job.OrdersId, job.PortNo, job.JobTerminal, job.QueueOrder,
                        job.PrinterModel);
  } else {
    return false;
  }
  return true;
}

}  // namespace server
