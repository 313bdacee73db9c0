#include "intake/print_request.h"

namespace intake {

std::optional<PrintRequest> SplitPrintRequest(const std::string& line) {
  const auto first = line.find('#');
  if (first == std::string::npos) return std::nullopt;
  const auto second = line.find('#', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return PrintRequest{line.substr(0, first), line.substr(first + 1, second - first - 1),
                      line.substr(second + 1)};
}

}  // namespace intake
