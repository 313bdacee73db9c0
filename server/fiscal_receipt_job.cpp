#include "server/fiscal_receipt_job.h"

#include <optional>
#include <vector>

#include "platform/text/cp1250.h"
#include "platform/text/str_to_int.h"
#include "printer/receipt_commands.h"
#include "server/enq_confirmation.h"
#include "server/receipt_outcome_text.h"

namespace server {
namespace {

// Dialect 1: string constants stand in double quotes; every value is a parameter.
// Report rows ("Z", "O") that carry the order's id are left to their own jobs.
const char* const kDeleteOrderRows =
    "delete from paragony where orders_id = :orders_id and "
    "(poprawny is null or poprawny not in (\"Z\", \"O\"))";
const char* const kSetQueueOrder =
    "update paragony set kolejka = :kolejka where orders_id = :orders_id";
const char* const kRaisePrintCounter =
    "update orders set orders_print_fiscal = coalesce(orders_print_fiscal, 0) + 1 "
    "where orders_id = :orders_id";
// -100 marks an order whose receipt may have been lost with the port.
const char* const kMarkPortLost =
    "update orders set orders_print_fiscal = case when orders_print_fiscal is null or "
    "orders_print_fiscal = 0 then -100 else orders_print_fiscal + 1 end "
    "where orders_id = :orders_id";
const char* const kRequeueOrder =
    "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, POS_ID) "
    "values (:orders_id, :terminal_id, \"T\", :fiskalna, :port, :pos_id)";

constexpr std::int32_t kHighestRaisedQueueOrder = 4;
constexpr int kElzabConfirmationPauseMs = 1500;

struct BookingStatement {
  const char* sql;
  SqlParams params;
};

// What a confirmation row books, for the line that says it was not booked.
const char* const kNotRaisedCounter = "licznik wydruku fiskalnego nie zwiekszony";
const char* const kNotRequeued = "zamowienie nie dodane ponownie do kolejki";
const char* const kNotMarkedNorRequeued =
    "utrata portu nie zapisana, zamowienie nie dodane ponownie do kolejki";
// The same block for a receipt that a stop ended, with the port still there.
const char* const kStoppedNotMarkedNorRequeued =
    "oznaczenie niedokonczonego paragonu nie zapisane, zamowienie nie dodane ponownie do kolejki";

// The job's parameters, as the steps of the job use them.
struct FiscalReceipt {
  const FiscalReceiptServices& services;
  std::int32_t OrdersId;
  std::int32_t PortNo;
  std::int32_t JobTerminal;
  std::int32_t QueueOrder;
  std::string PrinterModel;
  std::string model;  // upper-cased
  VatRates vat;
  ReceiptPlan plan;
};

bool IsModel(const std::string& model, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (model == name) return true;
  }
  return false;
}

void RunStatement(PrintJobContext& job, const BookingStatement& statement) {
  auto& dataSet = job.dataSet(kStatementDataSet);
  dataSet.Close();
  dataSet.SetSql(statement.sql);
  for (const auto& [name, value] : statement.params) dataSet.SetParam(name, value);
  dataSet.ExecSql();
}

// Not guarded: a failure ends the job by its error exit.
void UpdateQueueOrder(PrintJobContext& job, const FiscalReceipt& receipt) {
  RunStatement(job, {kSetQueueOrder,
                     {{"kolejka", std::int64_t{RaisedQueueOrder(receipt.QueueOrder)}},
                      {"orders_id", std::int64_t{receipt.OrdersId}}}});
  job.transaction().Commit();
}

BookingStatement RaisePrintCounter(const FiscalReceipt& receipt) {
  return {kRaisePrintCounter, {{"orders_id", std::int64_t{receipt.OrdersId}}}};
}

BookingStatement MarkPortLost(const FiscalReceipt& receipt) {
  return {kMarkPortLost, {{"orders_id", std::int64_t{receipt.OrdersId}}}};
}

BookingStatement RequeueOrder(const FiscalReceipt& receipt) {
  const std::int32_t terminal = platform::StrToInt(receipt.services.settings.TerminalId);
  return {kRequeueOrder,
          {{"orders_id", std::int64_t{receipt.OrdersId}},
           {"terminal_id", std::int64_t{terminal}},
           {"fiskalna", receipt.PrinterModel},
           {"port", std::int64_t{receipt.PortNo}},
           {"pos_id", std::int64_t{receipt.JobTerminal}}}};
}

// The statements of one confirmation row and their commit, as one block: a failure skips the rest
// of the block, and the transaction, still active, is rolled back when the job frees it, so the
// block keeps all its changes or none. The receipt is printed by then, so the job goes on; the
// failure is logged with the order and what was not booked, whatever the logging setting says:
// the operator has to book it by hand. True when the block committed.
bool Book(PrintJobContext& job,
          const std::vector<BookingStatement (*)(const FiscalReceipt&)>& steps,
          const char* notBooked, const FiscalReceipt& receipt) {
  try {
    for (const auto step : steps) RunStatement(job, step(receipt));
    job.transaction().Commit();
    return true;
  } catch (const std::exception& error) {
    job.log().Urgent("  NIEUDANE KSIEGOWANIE zamowienia " + std::to_string(receipt.OrdersId) +
                     ": " + notBooked + ": " + error.what());
    return false;
  }
}

// True when the row's block committed; a row that books nothing has nothing to commit.
bool BookConfirmation(PrintJobContext& job, ConfirmationRow row, const FiscalReceipt& receipt) {
  switch (row) {
    case ConfirmationRow::kRequeue:
      return Book(job, {RequeueOrder}, kNotRequeued, receipt);
    case ConfirmationRow::kPrinted:
      return Book(job, {RaisePrintCounter}, kNotRaisedCounter, receipt);
    case ConfirmationRow::kPortLost:
      return Book(job, {MarkPortLost, RequeueOrder}, kNotMarkedNorRequeued, receipt);
    case ConfirmationRow::kNothing:
      return true;
  }
  return true;
}

// A receipt whose outcome someone must check or finish by hand: the line reaches the log view and
// fisk.log at once whatever the logging setting says, and the error box shows it.
void SayToOperator(PrintJobContext& job, const FiscalReceipt& receipt, const std::string& line) {
  job.log().Urgent(line);
  receipt.services.boxes.ShowError(line);
}

// What the booking of an answer leaves for the operator: a receipt counted as printed without a
// valid answer (the printer may never have got its end), or an order neither counted nor queued
// again. Every other outcome is booked as the printer said, or said by its failed booking.
void SayUnsettledConfirmation(PrintJobContext& job, const FiscalReceipt& receipt,
                              const EnqConfirmation& answer, ConfirmationRow row, bool booked) {
  const bool confirmed = answer.validRead != 0;
  if (row == ConfirmationRow::kPrinted && !confirmed) {
    SayToOperator(job, receipt,
                  UnconfirmedCountedLine(receipt.OrdersId, receipt.PortNo, answer, booked));
  } else if (row == ConfirmationRow::kNothing) {
    SayToOperator(job, receipt,
                  confirmed ? NotDoneLine(receipt.OrdersId, receipt.PortNo, answer)
                            : UnconfirmedUncountedLine(receipt.OrdersId, receipt.PortNo, answer));
  }
}

// After the receipt: ask the printer whether it went through, as the model allows, and book it.
// The models that are never asked are booked as the rule for them says, without a word.
void ConfirmReceipt(PrintJobContext& job, const FiscalReceipt& receipt) {
  if (IsModel(receipt.model, {"ELZAB", "ELZAB1"})) {
    job.clock().Sleep(kElzabConfirmationPauseMs);  // these printers are not asked
    return;
  }
  if (receipt.model == "POSNET3") {
    BookConfirmation(job, ConfirmationRow::kPrinted, receipt);
    return;
  }
  const EnqConfirmation answer = ReadEnqConfirmation(job);
  const ConfirmationRow row = ChooseConfirmationRow(answer, receipt.services.settings.RetryPrint);
  const bool booked = BookConfirmation(job, row, receipt);
  SayUnsettledConfirmation(job, receipt, answer, row, booked);
}

// A receipt with a frame that could not be written, or one that a stop ended before its end, cannot
// have been printed as it should, whatever the printer answers now: it is cancelled (the printer
// may hold it open) and booked as one lost with the port, so the order is marked and prints again
// in full once a printer answers. The line then says it, with the cause, whatever the logging
// setting says (the printer has to be checked), and says that the order went back to the queue
// only when that booking committed; a booking that failed has said so before it, in the words of
// notBooked.
void BookUnfinishedReceipt(PrintJobContext& job, const FiscalReceipt& receipt,
                           const std::string& cause, const char* notBooked) {
  try {
    printer::CancelReceipt(job.link());
  } catch (const std::exception&) {
    // The booking below is what keeps the order; a cancel that cannot go out changes nothing.
  }
  const bool requeued = Book(job, {MarkPortLost, RequeueOrder}, notBooked, receipt);
  job.log().Urgent(UnfinishedReceiptLine(receipt.OrdersId, cause, requeued));
}

// The job's work after "begin". The printer's rate table is read before the rows are removed, so
// a printer whose answer cannot be read leaves the order queued rather than lost. A stop that ends
// the running job before the rows are removed leaves them queued too (the abort exit); a rate
// query that gave up because of it is no fault of the printer.
JobEnd PrintReceipt(PrintJobContext& job, const FiscalReceipt& receipt) {
  std::optional<PrinterRates> printerRates;
  if (!IsModel(receipt.model, {"KORVAL", "ELZAB", "POSNET3"})) {
    try {
      printerRates = receipt.services.parts.readPrinterRateTable(job.link());
    } catch (const printer::PrinterError&) {
      if (!job.Stopped()) throw;
    }
  }
  if (job.Stopped()) return JobEnd::kAbortExit;
  // Rows that stay would have the poll print the order again: a second fiscal receipt of one
  // sale, and one every tick while the removal keeps failing. The receipt waits for them instead;
  // rows already gone mean another job has printed the order.
  const SqlParams order{{"orders_id", std::int64_t{receipt.OrdersId}}};
  if (job.DeleteJobRows(kDeleteOrderRows, order, "") != Deletion::kRemoved) {
    return JobEnd::kNormalEnd;
  }
  const ReceiptInputs inputs{receipt.OrdersId, receipt.services.settings, receipt.vat, printerRates,
                             receipt.services.popup};
  switch (receipt.services.parts.sendReceipt(job, receipt.plan, inputs)) {
    case ReceiptEnd::kMissingRate:
      return JobEnd::kFurtherExit;
    case ReceiptEnd::kFramesLost:
      BookUnfinishedReceipt(job, receipt, WriteErrorCause(receipt.PortNo), kNotMarkedNorRequeued);
      break;
    case ReceiptEnd::kStopped:
      BookUnfinishedReceipt(job, receipt, "program zatrzymany w trakcie paragonu",
                            kStoppedNotMarkedNorRequeued);
      break;
    case ReceiptEnd::kComposed:
      ConfirmReceipt(job, receipt);
      break;
  }
  // The frame closes the port and then waits; the query has nothing more to give.
  job.dataSet(kQueryDataSet).Close();
  return JobEnd::kNormalEnd;
}

}  // namespace

std::int32_t RaisedQueueOrder(std::int32_t QueueOrder) {
  return QueueOrder < kHighestRaisedQueueOrder ? QueueOrder + 1 : QueueOrder;
}

void WydrukFiskalny(PrintJobFrame& frame, const FiscalReceiptServices& services,
                    std::int32_t OrdersId, std::int32_t PortNo, std::int32_t JobTerminal,
                    std::int32_t QueueOrder, const std::string& PrinterModel) {
  FiscalReceipt receipt{services,
                        OrdersId,
                        PortNo,
                        JobTerminal,
                        QueueOrder,
                        PrinterModel,
                        platform::UpperAscii(PrinterModel),
                        {},
                        {}};
  const std::string port = std::to_string(PortNo);
  PrintJobSteps steps;
  steps.PortNo = PortNo;
  steps.PrinterModel = PrinterModel;
  steps.dataSetCount = 2;
  steps.skipModels = {"POSNET3", "ELZAB"};
  steps.endOrder = NormalEndOrder::kCloseThenWait;
  steps.beforePort = [&](PrintJobContext& job) {
    receipt.vat = ReadingReceiptData(
        [&] { return services.parts.readDatabaseVatRates(job.dataSet(kQueryDataSet)); });
    receipt.plan = services.parts.readReceipt(job, OrdersId, services.settings, receipt.vat);
    job.log().Line("**Proba podlaczenia portu:" + port);
  };
  steps.afterPortOpen = [&](PrintJobContext& job) {
    job.log().Line("**Udane podlaczenie portu:" + port);
  };
  steps.portFailure = [&](PrintJobContext& job) { UpdateQueueOrder(job, receipt); };
  steps.work = [&](PrintJobContext& job) { return PrintReceipt(job, receipt); };
  frame.Run(steps);
}

}  // namespace server
