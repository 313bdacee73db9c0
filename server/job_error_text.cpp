/*
 * Builds the operator's texts for an order that could not be printed, and uses the bad-data
 * wording for ReceiptDataError.
 */
#include "server/job_error_text.h"

#include "platform/text/visible_text.h"
#include "server/receipt_data_error.h"

namespace server {
namespace {

// "Zamówienie " in Windows-1250.
const char* const kOrder = "Zam\xF3wienie ";

}  // namespace

std::string BadOrderText(std::int32_t ordersId, const std::string& reason) {
  return kOrder + std::to_string(ordersId) +
         " nie mo\xBF"
         "e by\xE6 wydrukowane: " +
         platform::VisibleText(reason);
}

std::string JobErrorText(std::int32_t ordersId, const std::exception& error) {
  // dynamic_cast also catches classes derived from ReceiptDataError, whatever static type the
  // caller caught.
  if (dynamic_cast<const ReceiptDataError*>(&error) != nullptr) {
    return BadOrderText(ordersId, error.what());
  }
  return kOrder + std::to_string(ordersId) + ": " + error.what();
}

}  // namespace server
