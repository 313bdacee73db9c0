#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/firebird/database.h"
#include "printer/printer_link.h"

namespace server {

// The VAT rates of the point-of-sale database as a fiscal receipt uses them: whole percents of
// the rate ids 1 to 10 (an id that d_vat does not list counts as 0 percent), and the id of the
// exempt rate, the d_vat row named "ZW" (0 when there is none). Each job reads them afresh.
inline constexpr std::int32_t kMaxVatId = 10;  // rate ids run from 1 to kMaxVatId

struct VatRates {
  std::array<std::uint8_t, 11> VatPercent{};  // index = vat_id, 1 to 10; index 0 unused
  std::int32_t ExemptVatId = 0;
};

// The printer's rates for the rate letters "A" to "G", in whole percents.
using PrinterRates = std::array<int, 7>;

// Runs "select * from d_vat" on the query data set and fills the rates; a query error or a Null
// vat_id or vat_percent throws (the job's error exit).
VatRates ReadDatabaseVatRates(platform::db::DataSet& query);

// Asks the printer for its rate table (printer::ReadVatRates) and reads the seven rates from the
// text it gives; a field that is no number throws (the job's error exit).
PrinterRates ReadPrinterRateTable(printer::PrinterLink& link);

// Reads the seven rates from the text "x/23.00/8.00/...": the field before the first "/" is
// ignored, of each rate only the whole part before "." counts, and when the text runs out of "/"
// the last field stands for the remaining rates. Throws for an empty or non-numeric field.
PrinterRates ParsePrinterRates(const std::string& text);

}  // namespace server
