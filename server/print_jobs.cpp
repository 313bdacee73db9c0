#include "server/print_jobs.h"

#include <cstdio>

namespace server {
namespace {

std::string Numbers(std::initializer_list<std::int32_t> values) {
  std::string text;
  for (const auto value : values) text += (text.empty() ? "" : ", ") + std::to_string(value);
  return text;
}

}  // namespace

std::string DateTimeValueText(const platform::db::DateTime& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", value.year, value.month,
                value.day, value.hour, value.minute, value.second);
  return text;
}

void AnnouncedPrintJobs::WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                                        std::int32_t JobTerminal, std::int32_t QueueOrder,
                                        const std::string& PrinterModel) {
  logLine_("start WydrukFiskalny(" + Numbers({OrdersId, PortNo, JobTerminal, QueueOrder}) + ", " +
           PrinterModel + ")");
}

void AnnouncedPrintJobs::ZamykanieDoby(std::int32_t PortNo, std::int32_t JobTerminal,
                                       const std::string& PrinterModel) {
  logLine_("start ZamykanieDoby(" + Numbers({PortNo, JobTerminal}) + ", " + PrinterModel + ")");
}

void AnnouncedPrintJobs::RaportOkresowy(std::int32_t PortNo, std::int32_t JobTerminal,
                                        const std::string& PrinterModel,
                                        const platform::db::DateTime& DataOd,
                                        const platform::db::DateTime& DataDo) {
  logLine_("start RaportOkresowy(" + Numbers({PortNo, JobTerminal}) + ", " + PrinterModel + ", " +
           DateTimeValueText(DataOd) + ", " + DateTimeValueText(DataDo) + ")");
}

void AnnouncedPrintJobs::WydrukNIEFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                                           const std::string& PrinterModel) {
  logLine_("start WydrukNIEFiskalny(" + Numbers({OrdersId, PortNo}) + ", " + PrinterModel + ")");
}

}  // namespace server
