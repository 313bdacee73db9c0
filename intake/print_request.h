#pragma once

#include <optional>
#include <string>

namespace intake {

// A print request line "MODEL#ORDER#PORT", split at its first and second "#". The fields are
// taken as they stand: nothing is trimmed or upper-cased, and the port field keeps any further
// "#".
struct PrintRequest {
  std::string printerModel;  // log tag "DRK"
  std::string order;         // log tag "ORD"
  std::string port;          // log tag "PRT"
};

// The request, or none when the line holds fewer than two "#".
std::optional<PrintRequest> SplitPrintRequest(const std::string& line);

}  // namespace intake
