#pragma once

#include <cstdint>
#include <optional>

#include "server/error_popup.h"
#include "server/print_job_frame.h"
#include "server/settings.h"
#include "server/vat_rates.h"

namespace server {

// The data sets of a fiscal receipt job: the statement data set (job-row deletion, queue order,
// bookkeeping) is the frame's first, the query data set (VAT rates, the order's queries) its
// second.
inline constexpr std::size_t kStatementDataSet = 0;
inline constexpr std::size_t kQueryDataSet = 1;

// How the composition of a receipt ended.
enum class ReceiptEnd {
  kComposed,     // the receipt was sent; the job goes on with the printer's confirmation
  kMissingRate,  // a VAT rate is missing in the printer: the receipt was cancelled, the port
                 // closed and the error popup shown and closed (the missing-rate exit); the job
                 // then releases the guard and frees its objects without "end" or a log save
};

struct ReceiptInputs {
  std::int32_t OrdersId = 0;
  const Settings& settings;
  const VatRates& vat;
  // The printer's rate table, for the models that read it (empty for the others).
  std::optional<PrinterRates> printerRates;
  ErrorPopup& popup;
};

// Turns the order into the commands of one fiscal receipt and sends them through the job's
// printer link, on the job's query data set: the person of the receipt, the article lines with
// their rate letters, the bill discount, the end of the receipt and the drawer as the printer model
// and the person's right say. Runs on the job's thread with the print-busy guard held. A query
// error or a Null where a value is needed throws (the job's error exit).
ReceiptEnd ComposeReceipt(PrintJobContext& job, const ReceiptInputs& inputs);

}  // namespace server
