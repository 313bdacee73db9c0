#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace intake {

// A print request line "MODEL#ORDER#PORT", split at its first and second "#". The fields are
// taken as they stand: nothing is trimmed or upper-cased, and the port field keeps any further
// "#". The order and port fields are whole numbers, also held as such.
struct PrintRequest {
  std::string printerModel;  // log tag "DRK"
  std::string order;         // log tag "ORD"
  std::string port;          // log tag "PRT"
  std::int32_t ordersId = 0;
  std::int32_t portNo = 0;
};

// The request, or none when the line holds fewer than two "#" or when its order or port field is
// no whole number by the rule of the receipt's own conversion (platform::StrToInt: an optional
// sign and digits, nothing else, signed 32 bits). Such a field must stop the request before it is
// stored: the database would take "2312.5" for its integer column as 2313, a row of another order.
std::optional<PrintRequest> ParsePrintRequest(const std::string& line);

}  // namespace intake
