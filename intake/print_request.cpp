/*
 * Splits a request line at its first two '#' into model, order and port, then converts order and
 * port through platform::StrToInt, turning its ConversionError into no result, so every malformed
 * line yields an empty optional.
 */
#include "intake/print_request.h"

#include "platform/text/str_to_int.h"

namespace intake {
namespace {

std::optional<std::int32_t> WholeNumber(const std::string& field) {
  try {
    return platform::StrToInt(field);
  } catch (const platform::ConversionError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<PrintRequest> ParsePrintRequest(const std::string& line) {
  const auto first = line.find('#');
  if (first == std::string::npos) return std::nullopt;
  const auto second = line.find('#', first + 1);
  if (second == std::string::npos) return std::nullopt;
  // The port field is everything after the second '#', so "A#1#2#3" keeps port "2#3", which then
  // fails conversion.
  PrintRequest request{line.substr(0, first), line.substr(first + 1, second - first - 1),
                       line.substr(second + 1)};
  const auto ordersId = WholeNumber(request.order);
  const auto portNo = WholeNumber(request.port);
  if (!ordersId || !portNo) return std::nullopt;
  request.ordersId = *ordersId;
  request.portNo = *portNo;
  return request;
}

}  // namespace intake
