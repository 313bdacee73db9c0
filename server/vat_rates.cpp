#include "server/vat_rates.h"

#include <cmath>
#include <stdexcept>

#include "platform/text/cp1250.h"
#include "platform/text/str_to_int.h"
#include "printer/vat_rates.h"
#include "server/receipt_data_error.h"

namespace server {
namespace {

// The whole percent of a d_vat row, a half going to the even neighbour (8.5 gives 8). A percent
// that an unsigned 8-bit number cannot hold would wrap into some other rate: refused.
std::uint8_t WholePercent(double percent, std::int32_t id) {
  const double whole = std::nearbyint(percent);
  if (!(whole >= 0 && whole <= 255)) {
    throw ReceiptDataError("stawka VAT o identyfikatorze " + std::to_string(id) +
                           " ma procent spoza zakresu 0..255");
  }
  return static_cast<std::uint8_t>(whole);
}

// Removes everything up to and including the first "/"; no "/" leaves the text unchanged.
void DropThroughSlash(std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash != std::string::npos) text.erase(0, slash + 1);
}

}  // namespace

VatRates ReadDatabaseVatRates(platform::db::DataSet& query) {
  VatRates rates;
  query.SetSql("select * from d_vat");
  query.Open();
  for (; !query.Eof(); query.Next()) {
    const std::int32_t id = query.FieldByName("vat_id").AsInteger();
    const double percent = query.FieldByName("vat_percent").AsFloat();  // Null throws
    // The rate table holds the ids 1 to 10 only; a row of another id is left out, and an article
    // that names such an id ends its receipt with an error (RateLetters).
    if (id < 1 || id > kMaxVatId) continue;
    rates.VatPercent[static_cast<std::size_t>(id)] = WholePercent(percent, id);
    const platform::db::Field name = query.FieldByName("vat_name");
    if (!name.IsNull() && platform::UpperAscii(name.AsString()) == "ZW") rates.ExemptVatId = id;
  }
  query.Close();
  return rates;
}

PrinterRates ReadPrinterRateTable(printer::PrinterLink& link) {
  std::string text;
  printer::ReadVatRates(link, text);
  return ParsePrinterRates(text);
}

PrinterRates ParsePrinterRates(const std::string& text) {
  PrinterRates rates{};
  std::string rest = text;
  DropThroughSlash(rest);
  for (int& rate : rates) {
    std::string field = rest.substr(0, rest.find('/'));
    DropThroughSlash(rest);
    field = field.substr(0, field.find('.'));
    rate = platform::StrToInt(field);  // an empty field or one that is no number throws
  }
  return rates;
}

}  // namespace server
