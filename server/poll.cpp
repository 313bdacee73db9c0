#include "server/poll.h"

#include "platform/text/str_to_int.h"
#include "server/date_time_text.h"

namespace server {
namespace {

// Dialect 1: the kinds are string constants in double quotes.
const char* const kSelectJobs =
    "select * from paragony where terminal_id = :terminal_id and poprawny in (\"T\", \"Z\", \"O\") "
    "order by kolejka, poprawny";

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
  if (state_.counters.ClientThreadCount.load() != 0) return;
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
  JobRow job;
  if (SelectFirstStartableRow(job)) Dispatch(job);
}

// Runs the selection and takes the first row that can be started; rows before it that never can
// are passed over (and reported once) so that they do not hold up the queue. They stay in the
// table. The tick's transaction and query end before a job starts; the tick only reads, so its
// transaction is a read-only one, which costs the server less at every tick.
bool Poll::SelectFirstStartableRow(JobRow& job) {
  auto transaction = state_.POS1->NewTransaction(platform::db::TransactionMode::kReadOnly);
  auto query = transaction->NewDataSet();
  query->SetSql(kSelectJobs);
  query->SetParam("terminal_id", std::int64_t{platform::StrToInt(state_.settings.TerminalId)});
  query->Open();
  for (; !query->Eof(); query->Next()) {
    JobRowReading reading = ReadJobRow(*query);
    if (reading.row) {
      job = std::move(*reading.row);
      return true;
    }
    if (passedOver_.insert(reading.description).second) {
      services_.logLine("--pominiety wiersz paragony (" + reading.problem +
                        "): " + reading.description);
    }
  }
  return false;
}

void Poll::Dispatch(const JobRow& job) {
  auto& jobs = services_.jobs;
  if (job.kind == "N") {
    jobs.WydrukNIEFiskalny(job.OrdersId, job.PortNo, job.PrinterModel);
  } else if (job.kind == "O") {
    jobs.RaportOkresowy(job.PortNo, job.JobTerminal, job.PrinterModel, *job.DataOd, *job.DataDo);
  } else if (job.kind == "Z") {
    jobs.ZamykanieDoby(job.PortNo, job.JobTerminal, job.PrinterModel);
  } else if (state_.counters.PrintBusy.load() == 0) {
    jobs.WydrukFiskalny(job.OrdersId, job.PortNo, job.JobTerminal, job.QueueOrder,
                        job.PrinterModel);
  }
}

}  // namespace server
