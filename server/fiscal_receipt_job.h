#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/desktop/message_boxes.h"
#include "platform/firebird/database.h"
#include "printer/printer_link.h"
#include "server/error_popup.h"
#include "server/print_job_frame.h"
#include "server/receipt_composition.h"
#include "server/settings.h"
#include "server/vat_rates.h"

namespace server {

// The parts of a fiscal receipt that the job calls: the VAT rates of the database, the order's
// receipt as read and checked, the printer's rate table and the sending of the receipt. The real
// ones by default; tests put fakes in.
struct ReceiptParts {
  std::function<VatRates(platform::db::DataSet&)> readDatabaseVatRates = ReadDatabaseVatRates;
  std::function<ReceiptPlan(PrintJobContext&, std::int32_t, const Settings&, const VatRates&)>
      readReceipt = ReadReceipt;
  std::function<PrinterRates(printer::PrinterLink&)> readPrinterRateTable = ReadPrinterRateTable;
  std::function<ReceiptEnd(PrintJobContext&, const ReceiptPlan&, const ReceiptInputs&)>
      sendReceipt = SendReceipt;
};

// What the fiscal receipt uses besides the frame; borrowed, must outlive the call. The settings
// are only read; the popup and the boxes may be shown from any thread.
struct FiscalReceiptServices {
  const Settings& settings;
  ErrorPopup& popup;
  // The error box, for a receipt whose outcome someone must check or finish by hand.
  platform::MessageBoxes& boxes;
  ReceiptParts parts;
};

// The fiscal receipt of one order, in the given frame on the caller's thread (the poll's main
// thread, or a TCP connection thread: the frame's database, log and clock must be usable there).
// Before the port is opened it reads the VAT rates and the order, and checks every value the
// receipt needs: bad order data throws ReceiptDataError with the rows untouched and nothing sent.
// A port that will not open moves every job row of the order back in the queue (kolejka
// QueueOrder + 1, up to 4; that update failing is an error). After "begin" it reads the printer's
// rate table for the models that use it, then removes the order's job rows (those of kinds "Z" and
// "O" excepted, which belong to their reports); only when that removed the rows does it send the
// receipt, ask the printer with ENQ whether it went through and book the answer: the order's print
// counter raised, the order queued again, both, or nothing. A receipt with a frame that could not
// be written is cancelled and, for every model, booked as lost with the port (marked and queued
// again), with a line that says so and whether the order went back to the queue. A booking that
// fails is logged. A receipt counted as printed although the printer never gave a valid answer,
// and one that the answer leaves neither counted nor queued again, are said with the order and the
// printer's answer, also in the error box. Each of these lines reaches the log file at once
// whatever the logging setting says. A rate missing in the printer ends the job after the
// composition's own exit (which says it with the order), with nothing booked. PrinterModel is
// compared upper-cased and written back unchanged.
// A stop that ends the running job at once (the link's pauses interrupted) before the rows are
// removed ends the job by the abort exit with its rows kept; after that, a receipt whose end had
// not gone out is cancelled and booked as unfinished, as one with a lost frame, and one whose end
// went out gets no further status read and counts as printed, as from a silent printer; its line
// names the stop and only the reads made before it.
void WydrukFiskalny(PrintJobFrame& frame, const FiscalReceiptServices& services,
                    std::int32_t OrdersId, std::int32_t PortNo, std::int32_t JobTerminal,
                    std::int32_t QueueOrder, const std::string& PrinterModel);

// The queue order that a port failure gives the order's rows: one more while below 4.
std::int32_t RaisedQueueOrder(std::int32_t QueueOrder);

}  // namespace server
