#pragma once

#include <cstdint>
#include <string>

#include "platform/firebird/database.h"
#include "server/print_job_frame.h"

namespace server {

// The daily closing and the periodic report: after "begin" each removes its job rows (the row
// that started the job whatever its orders_id, RowOrdersId, and the rows of the job's terminal
// that ask for the same report: orders_id -100, the same kind and, for a periodic report, the
// same two days), logs "  zmknieci trm:" with the terminal and sends one report command. Report
// rows of another kind or period stay for their own jobs. A report is printed only when that
// removal took the rows away: each report is a record in the printer's fiscal memory, so one row,
// or one report asked for several times, gives one report. A failed removal prints nothing and
// leaves the rows for a later tick (the frame then throws JobRowsKept). Both run in the given frame
// on the caller's thread (the poll's, the main thread).
void ZamykanieDoby(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                   const std::string& PrinterModel, std::int32_t RowOrdersId);
// Only the calendar dates of DataOd and DataDo reach the printer; they are not compared.
void RaportOkresowy(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                    const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                    const platform::db::DateTime& DataDo, std::int32_t RowOrdersId);

}  // namespace server
