#include "server/report_jobs.h"

#include <functional>

#include "printer/report_commands.h"

namespace server {
namespace {

// Dialect 1: string constants stand in double quotes. A report takes its own row whatever its
// orders_id (so that it is never printed twice) and the rows of its terminal that ask for the same
// report: orders_id -100, the same kind and, for a periodic report, the same two days (only the
// calendar dates reach the printer). Dialect 1's DATE holds a time too, so the days are compared
// by their parts. Every other report row stays for its own job.
const char* const kDeleteDailyClosings =
    "delete from paragony where terminal_id = :terminal_id and poprawny = \"Z\" and "
    "(orders_id = -100 or orders_id = :row_orders_id)";
const char* const kDeletePeriodicReports =
    "delete from paragony where terminal_id = :terminal_id and poprawny = \"O\" and "
    "(orders_id = -100 or orders_id = :row_orders_id) and "
    "extract(year from data_od) = :od_year and extract(month from data_od) = :od_month and "
    "extract(day from data_od) = :od_day and extract(year from data_do) = :do_year and "
    "extract(month from data_do) = :do_month and extract(day from data_do) = :do_day";

// The parameters that name the days of a periodic report.
SqlParams PeriodDays(const platform::db::DateTime& DataOd, const platform::db::DateTime& DataDo) {
  return {{"od_year", std::int64_t{DataOd.year}},   {"od_month", std::int64_t{DataOd.month}},
          {"od_day", std::int64_t{DataOd.day}},     {"do_year", std::int64_t{DataDo.year}},
          {"do_month", std::int64_t{DataDo.month}}, {"do_day", std::int64_t{DataDo.day}}};
}

// A report job: remove the rows, then, when they went, send the report.
void RunReportJob(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                  const std::string& PrinterModel, std::int32_t RowOrdersId, const char* deleteSql,
                  const SqlParams& reportParams,
                  const std::function<void(printer::PrinterLink&)>& sendReport) {
  PrintJobSteps steps;
  steps.PortNo = PortNo;
  steps.PrinterModel = PrinterModel;
  steps.work = [&](PrintJobContext& job) {
    SqlParams rows{{"terminal_id", std::int64_t{JobTerminal}},
                   {"row_orders_id", std::int64_t{RowOrdersId}}};
    rows.insert(rows.end(), reportParams.begin(), reportParams.end());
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
  RunReportJob(frame, PortNo, JobTerminal, PrinterModel, RowOrdersId, kDeleteDailyClosings, {},
               [](printer::PrinterLink& link) { printer::DailyReport(link); });
}

void RaportOkresowy(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                    const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                    const platform::db::DateTime& DataDo, std::int32_t RowOrdersId) {
  RunReportJob(frame, PortNo, JobTerminal, PrinterModel, RowOrdersId, kDeletePeriodicReports,
               PeriodDays(DataOd, DataDo), [&](printer::PrinterLink& link) {
                 printer::PeriodicReport(link, DataOd.year, DataOd.month, DataOd.day, DataDo.year,
                                         DataDo.month, DataDo.day);
               });
}

}  // namespace server
