#pragma once

#include <cstdint>
#include <string>

#include "platform/firebird/database.h"
#include "server/print_job_frame.h"

namespace server {

// The daily closing and the periodic report: after "begin" each removes its job rows (by
// orders_id -100 and the job's terminal), logs "  zmknieci trm:" with the terminal when that
// worked, and sends one report command; a failed removal does not stop the report. Both run in the
// given frame on the caller's thread (the poll's, the main thread).
void ZamykanieDoby(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                   const std::string& PrinterModel);
// Only the calendar dates of DataOd and DataDo reach the printer; they are not compared.
void RaportOkresowy(PrintJobFrame& frame, std::int32_t PortNo, std::int32_t JobTerminal,
                    const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                    const platform::db::DateTime& DataDo);

}  // namespace server
