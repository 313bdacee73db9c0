#include "server/receipt_composition.h"

#include <stdexcept>

#include "server/vat_rates.h"

namespace server {

// Not built yet: a fiscal receipt cannot be composed.
ReceiptEnd ComposeReceipt(PrintJobContext&, const ReceiptInputs&) {
  throw std::logic_error("receipt composition is not built yet");
}

VatRates ReadDatabaseVatRates(platform::db::DataSet&) {
  throw std::logic_error("VAT rate read is not built yet");
}

PrinterRates ReadPrinterRateTable(printer::PrinterLink&) {
  throw std::logic_error("printer rate table is not built yet");
}

PrinterRates ParsePrinterRates(const std::string&) {
  throw std::logic_error("printer rate table is not built yet");
}

}  // namespace server
