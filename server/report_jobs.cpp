#include "server/report_jobs.h"

#include <functional>

#include "printer/report_commands.h"

namespace server {
namespace {

// Dialect 1: string constants stand in double quotes. -100 marks the rows of the reports; a row
// of the kind that carries another orders_id goes with them, so it is never printed twice.
const char* const kDeleteTerminalReports =
    "delete from paragony where terminal_id = :terminal_id and (orders_id = -100 or "
    "(poprawny = \"Z\" and orders_id = :row_orders_id))";
const char* const kDeleteTerminalPeriodicReports =
    "delete from paragony where terminal_id = :terminal_id and poprawny = \"O\" and "
    "(orders_id = -100 or orders_id = :row_orders_id)";

// A report job: remove the rows, then, when they went, send the report.
void RunReportJob(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                  const std::string& PrinterModel, std::int32_t RowOrdersId, const char* deleteSql,
                  const std::function<void(printer::PrinterLink&)>& sendReport) {
  PrintJobSteps steps;
  steps.PortNo = PortNo;
  steps.PrinterModel = PrinterModel;
  steps.work = [&](PrintJobContext& job) {
    const SqlParams rows{{"terminal_id", std::int64_t{JobTerminal}},
                         {"row_orders_id", std::int64_t{RowOrdersId}}};
    if (job.DeleteJobRows(deleteSql, rows, "  zmknieci trm:" + std::to_string(JobTerminal)) ==
        Deletion::kRemoved) {
      sendReport(job.link());
    }
    return JobEnd::kNormalEnd;
  };
  frame.Run(steps);
}

}  // namespace

void ZamykanieDoby(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                   const std::string& PrinterModel, std::int32_t RowOrdersId) {
  RunReportJob(frame, PortNo, JobTerminal, PrinterModel, RowOrdersId, kDeleteTerminalReports,
               [](printer::PrinterLink& link) { printer::DailyReport(link); });
}

void RaportOkresowy(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                    const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                    const platform::db::DateTime& DataDo, std::int32_t RowOrdersId) {
  RunReportJob(frame, PortNo, JobTerminal, PrinterModel, RowOrdersId,
               kDeleteTerminalPeriodicReports, [&](printer::PrinterLink& link) {
                 printer::PeriodicReport(link, DataOd.year, DataOd.month, DataOd.day, DataDo.year,
                                         DataDo.month, DataDo.day);
               });
}

}  // namespace server
