#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/firebird/database.h"

namespace server {

// The four print jobs that the poll hands job rows to. Each returns when the job has ended by one
// of its exits; an error exit throws. Called on the main thread by the poll (the fiscal receipt
// also on a connection thread by the TCP intake).
class PrintJobs {
 public:
  virtual ~PrintJobs() = default;
  virtual void WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo, std::int32_t JobTerminal,
                              std::int32_t QueueOrder, const std::string& PrinterModel) = 0;
  virtual void ZamykanieDoby(std::int32_t PortNo, std::int32_t JobTerminal,
                             const std::string& PrinterModel) = 0;
  virtual void RaportOkresowy(std::int32_t PortNo, std::int32_t JobTerminal,
                              const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                              const platform::db::DateTime& DataDo) = 0;
  virtual void WydrukNIEFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                                 const std::string& PrinterModel) = 0;
};

// Stands in for the jobs that are not built yet: it only writes to the log what it would start.
class AnnouncedPrintJobs : public PrintJobs {
 public:
  explicit AnnouncedPrintJobs(std::function<void(const std::string&)> logLine)
      : logLine_(std::move(logLine)) {}
  void WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo, std::int32_t JobTerminal,
                      std::int32_t QueueOrder, const std::string& PrinterModel) override;
  void ZamykanieDoby(std::int32_t PortNo, std::int32_t JobTerminal,
                     const std::string& PrinterModel) override;
  void RaportOkresowy(std::int32_t PortNo, std::int32_t JobTerminal,
                      const std::string& PrinterModel, const platform::db::DateTime& DataOd,
                      const platform::db::DateTime& DataDo) override;
  void WydrukNIEFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                         const std::string& PrinterModel) override;

 private:
  std::function<void(const std::string&)> logLine_;
};

// "2026-12-17 14:05:09", for log lines that show a job row's dates.
std::string DateTimeValueText(const platform::db::DateTime& value);

}  // namespace server
