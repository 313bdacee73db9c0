#pragma once

#include <cstdint>
#include <string>

#include "platform/firebird/database.h"

namespace server {

// The four print jobs that the poll hands job rows to. Each returns when the job has ended by one
// of its exits; an error exit throws. RowOrdersId: the orders_id of the report's row (-100 by the
// point-of-sale side's contract), removed with the report's rows. Called on the main thread by the
// poll (the fiscal receipt also on a connection thread by the TCP intake).
class PrintJobs {
 public:
  virtual ~PrintJobs() = default;
  virtual void WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo, std::int32_t JobTerminal,
                              std::int32_t QueueOrder, const std::string& PrinterModel) = 0;
  virtual void ZamykanieDoby(std::int32_t PortNo, std::int32_t JobTerminal,
                             const std::string& PrinterModel, std::int32_t RowOrdersId) = 0;
  virtual void RaportOkresowy(std::int32_t PortNo, std::int32_t JobTerminal,
                              const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                              const platform::db::DateTime& DataDo, std::int32_t RowOrdersId) = 0;
  virtual void WydrukNIEFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                                 const std::string& PrinterModel) = 0;
};

// "2026-12-17 14:05:09", for log lines that show a job row's dates.
std::string DateTimeValueText(const platform::db::DateTime& value);

}  // namespace server
