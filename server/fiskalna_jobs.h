#pragma once

#include <utility>

#include "platform/clock/clock.h"
#include "printer/printer_link.h"
#include "server/error_popup.h"
#include "server/fiscal_receipt_job.h"
#include "server/log.h"
#include "server/print_job_frame.h"
#include "server/print_jobs.h"
#include "server/start_up.h"

namespace server {

// The program's print jobs, each run in the print-job frame on the main connection POS1 of the
// program state, or on `database` when one is given; the fiscal receipt also uses the settings of
// the program state, the error popup and the message boxes. Everything given is borrowed and must
// outlive the object. Called on the main thread by the poll; the TCP intake's connection threads
// call a second object whose `database` carries every call over to the main thread
// (platform::db::MainThreadDatabase around POS1).
class FiskalnaJobs : public PrintJobs {
 public:
  FiskalnaJobs(ProgramState& state, printer::PrinterLink& link, Log& log, platform::Clock& clock,
               ErrorPopup& popup, platform::MessageBoxes& boxes, ReceiptParts receiptParts = {},
               platform::db::Database* database = nullptr)
      : state_(state),
        link_(link),
        log_(log),
        clock_(clock),
        popup_(popup),
        boxes_(boxes),
        receiptParts_(std::move(receiptParts)),
        database_(database) {}

  void WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo, std::int32_t JobTerminal,
                      std::int32_t QueueOrder, const std::string& PrinterModel) override;
  void ZamykanieDoby(std::int32_t PortNo, std::int32_t JobTerminal, const std::string& PrinterModel,
                     std::int32_t RowOrdersId) override;
  void RaportOkresowy(std::int32_t PortNo, std::int32_t JobTerminal,
                      const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                      const platform::db::DateTime& DataDo, std::int32_t RowOrdersId) override;
  void WydrukNIEFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                         const std::string& PrinterModel) override;

 private:
  PrintJobFrame Frame();
  // The connection the jobs run on: `database` when given, else POS1.
  platform::db::Database& JobDatabase();

  ProgramState& state_;
  printer::PrinterLink& link_;
  Log& log_;
  platform::Clock& clock_;
  ErrorPopup& popup_;
  platform::MessageBoxes& boxes_;
  ReceiptParts receiptParts_;
  platform::db::Database* database_;
};

}  // namespace server
