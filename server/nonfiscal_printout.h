#pragma once

#include <cstdint>
#include <string>

#include "server/print_job_frame.h"

namespace server {

inline constexpr const char* kNonFiscalFailedLine = "  NIEUDANE NIEFISKALNY";

// The non-fiscal printout of an order (job kind "N"): one line per article with its quantity, name
// and unit price, a line with the order's total, and an end with the order id and the name of the
// order's first payment form. Reading the total and the payment name may fail without stopping
// the printout (logged as kNonFiscalFailedLine); the articles must be read, or nothing is printed.
// Then every job row of the order is removed, of any kind and terminal, and only when they went is
// the printout sent.
// Runs in the given frame on the caller's thread (the poll's, the main thread).
void WydrukNIEFiskalny(PrintJobFrame& frame, std::int32_t OrdersId, std::int32_t PortNo,
                       const std::string& PrinterModel);

}  // namespace server
