/*
 * Adapts the PrintJobs calls to the free job functions. Each call builds a new PrintJobFrame from
 * the busy counter, the chosen connection, the printer link, the log and the clock. It then hands
 * that frame and the call's arguments to the matching server function, which runs on the caller's
 * thread. Only the fiscal receipt also gets the settings, the error popup, the message boxes and
 * the receipt parts.
 */
#include "server/fiskalna_jobs.h"

#include <stdexcept>

#include "server/nonfiscal_printout.h"
#include "server/report_jobs.h"

namespace server {

platform::db::Database& FiskalnaJobs::JobDatabase() {
  if (database_) return *database_;
  // With no connection given, the jobs need POS1; a null POS1 throws std::logic_error instead of
  // running a job without a database.
  if (!state_.POS1) throw std::logic_error("print job started without the main connection");
  return *state_.POS1;
}

PrintJobFrame FiskalnaJobs::Frame() {
  // Built anew for each job, so no frame is kept from one call to the next.
  return PrintJobFrame({state_.counters.PrintBusy, JobDatabase(), link_, log_, clock_});
}

void FiskalnaJobs::WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                                  std::int32_t JobTerminal, std::int32_t QueueOrder,
                                  const std::string& PrinterModel) {
  auto frame = Frame();
  server::WydrukFiskalny(frame, {state_.settings, popup_, boxes_, receiptParts_}, OrdersId, PortNo,
                         JobTerminal, QueueOrder, PrinterModel);
}

void FiskalnaJobs::ZamykanieDoby(std::int32_t PortNo, std::int32_t JobTerminal,
                                 const std::string& PrinterModel, std::int32_t RowOrdersId) {
  auto frame = Frame();
  server::ZamykanieDoby(frame, PortNo, JobTerminal, PrinterModel, RowOrdersId);
}

void FiskalnaJobs::RaportOkresowy(std::int32_t PortNo, std::int32_t JobTerminal,
                                  const std::string& PrinterModel,
                                  const platform::db::DateTime& DataOd,
                                  const platform::db::DateTime& DataDo, std::int32_t RowOrdersId) {
  auto frame = Frame();
  server::RaportOkresowy(frame, PortNo, JobTerminal, PrinterModel, DataOd, DataDo, RowOrdersId);
}

void FiskalnaJobs::WydrukNIEFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                                     const std::string& PrinterModel) {
  auto frame = Frame();
  server::WydrukNIEFiskalny(frame, OrdersId, PortNo, PrinterModel);
}

}  // namespace server
