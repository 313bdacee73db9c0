#include "server/report_jobs.h"

#include <functional>

#include "printer/report_commands.h"

namespace server {
namespace {

// Dialect 1: string constants stand in double quotes. -100 marks the rows of the reports.
const char* const kDeleteTerminalReports =
    "delete from paragony where orders_id = -100 and terminal_id = :terminal_id";
const char* const kDeleteTerminalPeriodicReports =
    "delete from paragony where orders_id = -100 and poprawny = \"O\" and terminal_id = "
    ":terminal_id";

// A report job: remove the rows, then send the report.
void RunReportJob(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                  const std::string& PrinterModel, const char* deleteSql,
                  const std::function<void(printer::PrinterLink&)>& sendReport) {
  PrintJobSteps steps;
  steps.PortNo = PortNo;
  steps.PrinterModel = PrinterModel;
  steps.work = [&](PrintJobContext& job) {
    job.DeleteJobRows(deleteSql, {{"terminal_id", std::int64_t{JobTerminal}}},
                      "  zmknieci trm:" + std::to_string(JobTerminal));
    sendReport(job.link());
    return JobEnd::kNormalEnd;
  };
  frame.Run(steps);
}

}  // namespace

void ZamykanieDoby(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                   const std::string& PrinterModel) {
  RunReportJob(frame, PortNo, JobTerminal, PrinterModel, kDeleteTerminalReports,
               [](printer::PrinterLink& link) { printer::DailyReport(link); });
}

void RaportOkresowy(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                    const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                    const platform::db::DateTime& DataDo) {
  RunReportJob(frame, PortNo, JobTerminal, PrinterModel, kDeleteTerminalPeriodicReports,
               [&](printer::PrinterLink& link) {
                 printer::PeriodicReport(link, DataOd.year, DataOd.month, DataOd.day, DataDo.year,
                                         DataDo.month, DataDo.day);
               });
}

}  // namespace server
