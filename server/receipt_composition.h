#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/error_popup.h"
#include "server/print_job_frame.h"
#include "server/receipt_data_error.h"
#include "server/settings.h"
#include "server/vat_rates.h"

namespace server {

// The data sets of a fiscal receipt job: the statement data set (job-row deletion, queue order,
// bookkeeping) is the frame's first, the query data set (VAT rates, the order's queries) its
// second.
inline constexpr std::size_t kStatementDataSet = 0;
inline constexpr std::size_t kQueryDataSet = 1;

// One article row of the order as the receipt uses it, read and converted in full.
struct ReceiptRow {
  std::int32_t vatId = 0;
  double amount = 0;          // the row's amount rounded to two decimals; 0 or less: no line
  std::string name;           // as sent and logged (Windows-1250)
  std::string quantity;       // as sent
  std::string logQuantity;    // as logged
  std::int32_t price = 0;     // hundredths
  std::int32_t discount = 0;  // hundredths of a percent; sent by "POSNET3" only
};

// Everything one receipt needs from the database, read before its job rows are removed.
struct ReceiptPlan {
  std::int32_t PersonId = 0;
  std::string OperatorRight = "F";  // the person's drawer right, read when a drawer step needs it
  std::vector<ReceiptRow> rows;     // in the article query's order
  std::int32_t BillDiscount = 0;    // hundredths of a percent; whole percents for "ELZAB"(1)
  std::int32_t total = 0;           // hundredths: the sum of the amounts of the rows sent
};

// What the sending of a receipt uses besides the plan.
struct ReceiptInputs {
  std::int32_t OrdersId = 0;
  const Settings& settings;
  const VatRates& vat;
  // The printer's rate table, for the models that read it (empty for the others).
  std::optional<PrinterRates> printerRates;
  ErrorPopup& popup;
};

// How the sending of a receipt ended.
enum class ReceiptEnd {
  kComposed,     // the receipt was sent; the job goes on with the printer's confirmation
  kFramesLost,   // the receipt was sent, but a frame from its start to its end could not be
                 // written: the printer cannot have printed it as it should
  kMissingRate,  // a VAT rate is missing in the printer: the receipt was cancelled, the port
                 // closed and the error popup shown and closed (the missing-rate exit); the job
                 // then releases the guard and frees its objects without "end" or a log save
  kStopped,      // the link's pauses were interrupted (a stop that ends the running job at once)
                 // before the receipt's end went out: no further frame was sent, and the receipt
                 // may stand open in the printer
};

// Reads the order on the job's query data set and checks every value the receipt needs: the
// person of the receipt (and the drawer right where the model opens the drawer), the article rows
// with their conversions and rate ids, the bill discount and the total. Sends nothing. Bad data
// throws ReceiptDataError; a failing statement passes its DbError on.
ReceiptPlan ReadReceipt(PrintJobContext& job, std::int32_t OrdersId, const Settings& settings,
                        const VatRates& vat);

// Sends the receipt of the plan through the job's printer link: the drawer and the start as the
// model and the right say, one line per row with a positive amount and its rate letter, the bill
// discount, the payment and the end. Marks the receipt open in the job from its start to its end.
// Gives kFramesLost when the link could not write a frame of the receipt itself (from its start,
// or its first line where it has no start, to its end; a drawer frame does not count), and
// kStopped when the link's pauses were interrupted before the end went out (checked before the
// start, every line and every frame of the end; no frame follows then). Runs on the job's thread
// with the print-busy guard held; touches no database.
ReceiptEnd SendReceipt(PrintJobContext& job, const ReceiptPlan& plan, const ReceiptInputs& inputs);

// ReadReceipt, then SendReceipt.
ReceiptEnd ComposeReceipt(PrintJobContext& job, const ReceiptInputs& inputs);

}  // namespace server
