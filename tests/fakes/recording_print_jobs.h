#pragma once

#include <functional>
#include <string>
#include <vector>

#include "server/print_jobs.h"

namespace fakes {

// Records every job started, as "T orders port terminal queue model", "Z port terminal model",
// "O port terminal model from to" or "N orders port model"; a report whose row carries another
// orders_id than -100 ends with "row=<orders_id>". Not thread-safe.
class RecordingPrintJobs : public server::PrintJobs {
 public:
  void WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo, std::int32_t JobTerminal,
                      std::int32_t QueueOrder, const std::string& PrinterModel) override;
  void ZamykanieDoby(std::int32_t PortNo, std::int32_t JobTerminal, const std::string& PrinterModel,
                     std::int32_t RowOrdersId) override;
  void RaportOkresowy(std::int32_t PortNo, std::int32_t JobTerminal,
                      const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                      const platform::db::DateTime& DataDo, std::int32_t RowOrdersId) override;
  void WydrukNIEFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                         const std::string& PrinterModel) override;

  // Runs inside every job, as a modal box would let ticks in; what it throws the job throws.
  std::function<void()> during;
  std::vector<std::string> started;

 private:
  void Add(std::string job);
};

}  // namespace fakes
