/*
 * Turns each print job call into one text line, made of its kind letter and arguments joined by
 * single spaces, and hands it to Add. The two reports may also get a row suffix. Add appends the
 * line to `started` and then runs the `during` hook, so a test can act while a job is under way.
 */
#include "tests/fakes/recording_print_jobs.h"

namespace fakes {
namespace {

// No space goes in front of any part while the text is still empty, so {"Z", "1", "POSNET"} gives
// "Z 1 POSNET". An empty last part still adds its space, so the line then ends in a space.
std::string Join(std::initializer_list<std::string> parts) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

// Only the value -100 gives no suffix; 12 gives " row=12". The suffix brings its own leading
// space, so callers add it after Join.
std::string RowOf(std::int32_t RowOrdersId) {
  return RowOrdersId == -100 ? "" : " row=" + std::to_string(RowOrdersId);
}

}  // namespace

using std::to_string;

void RecordingPrintJobs::WydrukFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                                        std::int32_t JobTerminal, std::int32_t QueueOrder,
                                        const std::string& PrinterModel) {
  Add(Join({"T", to_string(OrdersId), to_string(PortNo), to_string(JobTerminal),
            to_string(QueueOrder), PrinterModel}));
}

void RecordingPrintJobs::ZamykanieDoby(std::int32_t PortNo, std::int32_t JobTerminal,
                                       const std::string& PrinterModel, std::int32_t RowOrdersId) {
  Add(Join({"Z", to_string(PortNo), to_string(JobTerminal), PrinterModel}) + RowOf(RowOrdersId));
}

void RecordingPrintJobs::RaportOkresowy(std::int32_t PortNo, std::int32_t JobTerminal,
                                        const std::string& PrinterModel,
                                        const platform::db::DateTime& DataOd,
                                        const platform::db::DateTime& DataDo,
                                        std::int32_t RowOrdersId) {
  Add(Join({"O", to_string(PortNo), to_string(JobTerminal), PrinterModel,
            server::DateTimeValueText(DataOd), server::DateTimeValueText(DataDo)}) +
      RowOf(RowOrdersId));
}

void RecordingPrintJobs::WydrukNIEFiskalny(std::int32_t OrdersId, std::int32_t PortNo,
                                           const std::string& PrinterModel) {
  Add(Join({"N", to_string(OrdersId), to_string(PortNo), PrinterModel}));
}

// The line is recorded before the hook runs, so a job whose hook throws still shows in `started`,
// and the exception leaves the job method.
void RecordingPrintJobs::Add(std::string job) {
  started.push_back(std::move(job));
  if (during) during();
}

}  // namespace fakes
