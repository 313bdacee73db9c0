#include "server/poll.h"

#include "platform/text/str_to_int.h"
#include "server/date_time_text.h"
#include "server/receipt_data_error.h"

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
  Chosen chosen;
  // A stop asked for during the selection still starts nothing.
  if (!SelectFirstStartableRow(chosen) || StopRequested()) return;
  try {
    Dispatch(chosen.job);
  } catch (const ReceiptDataError& error) {
    SayBadOrder(chosen, error.what());
  }
}

// Said once for the row and the reason; the tick itself has not failed.
void Poll::SayBadOrder(const Chosen& chosen, const std::string& reason) {
  std::string& said = badOrders_[chosen.description];
  if (said == reason) return;
  said = reason;
  services_.logLine("--pominiety wiersz paragony (" + reason + "): " + chosen.description);
  services_.boxes.ShowError("Zam\xF3wienie " + std::to_string(chosen.job.OrdersId) +
                            " nie mo\xBF"
                            "e by\xE6 wydrukowane: " +
                            reason);
}

// Runs the selection and takes the first row that can be started; rows before it that never can
// are passed over (and reported once) so that they do not hold up the queue, and rows whose order
// could not make a receipt wait until no other row can start. They all stay in the table. The
// tick's transaction and query end before a job starts; the tick only reads, so its transaction
// is a read-only one, which costs the server less at every tick.
bool Poll::SelectFirstStartableRow(Chosen& chosen) {
  auto transaction = state_.POS1->NewTransaction(platform::db::TransactionMode::kReadOnly);
  auto query = transaction->NewDataSet();
  query->SetSql(kSelectJobs);
  query->SetParam("terminal_id", std::int64_t{platform::StrToInt(state_.settings.TerminalId)});
  query->Open();
  std::optional<Chosen> waiting;  // the first row of a bad order
  std::set<std::string> seen;
  for (; !query->Eof(); query->Next()) {
    JobRowReading reading = ReadJobRow(*query);
    seen.insert(reading.description);
    if (reading.row && !badOrders_.count(reading.description)) {
      chosen = {std::move(*reading.row), std::move(reading.description)};
      return true;
    }
    if (reading.row) {
      if (!waiting) waiting = Chosen{std::move(*reading.row), std::move(reading.description)};
    } else if (passedOver_.insert(reading.description).second) {
      services_.logLine("--pominiety wiersz paragony (" + reading.problem +
                        "): " + reading.description);
    }
  }
  // The whole queue was read: bad orders no longer in it are forgotten.
  std::erase_if(badOrders_, [&seen](const auto& entry) { return !seen.count(entry.first); });
  if (!waiting) return false;
  chosen = std::move(*waiting);
  return true;
}

void Poll::Dispatch(const JobRow& job) {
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
  }
}

}  // namespace server
