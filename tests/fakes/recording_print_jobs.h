#pragma once

#include <functional>
#include <string>
#include <vector>

#include "server/print_jobs.h"

namespace fakes {

// Records every job started, as "T orders port terminal queue model", "Z port terminal model",
// "O port terminal model from to" or "N orders port model". Not thread-safe.
class RecordingPrintJobs : public server::PrintJobs {
 public:
  void WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo, std::int32_t JobTerminal,
                      std::int32_t QueueOrder, const std::string& PrinterModel) override;
  void ZamykanieDoby(std::int32_t PortNo, std::int32_t JobTerminal,
                     const std::string& PrinterModel) override;
  void RaportOkresowy(std::int32_t PortNo, std::int32_t JobTerminal,
                      const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                      const platform::db::DateTime& DataDo) override;
  void WydrukNIEFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                         const std::string& PrinterModel) override;

  std::function<void()> during;  // runs inside every job, as a modal box would let ticks in
  std::vector<std::string> started;

 private:
  void Add(std::string job);
};

}  // namespace fakes
