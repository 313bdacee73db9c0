#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "printer/printer_link.h"
#include "server/error_popup.h"
#include "server/log.h"
#include "server/vat_rates.h"

namespace server {

// How a printer model names the VAT rate of a receipt line.
enum class RateLetterRule {
  kPrinterTable,  // "POSNET", "POSNET1", "POSNET2", "EMAR", "EMAR2": "A" to "G" by the printer's
                  // own rate table
  kDigitLetters,  // "KORVAL": "1", "2", "3", "4", "9" by the percent
  kFixedLetters,  // every other text: "A", "B", "C", "D", "Z" by the percent
};

// The rule of a printer model text, compared upper-cased.
RateLetterRule RateLetterRuleFor(const std::string& printerModel);

// The letter that the fixed or digit rule gives a percent; nullopt where the rule names none.
std::optional<char> TableRateLetter(RateLetterRule rule, std::uint8_t percent, bool exempt);

// The letter of the printer's rate equal to the percent, the one nearest to "A" when several are;
// nullopt when the printer holds no such rate.
std::optional<char> PrinterTableLetter(const PrinterRates& rates, std::uint8_t percent);

// The rate letter of the article rows of one receipt, in row order. The letter carries over: a
// row whose percent the rule names no letter for keeps the letter of the row before it (NUL at
// the first row). Keeps copies of the rates it is given. Used by one thread at a time.
class RateLetters {
 public:
  // printerRates must be given for the printer-table models.
  RateLetters(const std::string& printerModel, const VatRates& vat,
              const std::optional<PrinterRates>& printerRates);

  // Takes the next row's rate id and sets the letter; false when the printer holds no rate of the
  // row's percent (the missing-rate exit). An id outside 1..10 throws: it has no known percent,
  // and booking the line under a guessed rate would be a wrong fiscal record.
  bool TakeRow(std::int32_t vatId);

  char RateLetter() const { return letter_; }
  // The whole percent of the row last taken.
  std::uint8_t Percent() const { return percent_; }

 private:
  RateLetterRule rule_;
  VatRates vat_;
  std::optional<PrinterRates> printerRates_;
  char letter_ = '\0';
  std::uint8_t percent_ = 0;
};

// "Stawka 7% nie występuje w urządzeniu fiskalnym." (Windows-1250) for the percent 7.
std::string MissingRateText(std::uint8_t percent);

// The fiscal receipt's end when a rate is missing in the printer: cancels the receipt, closes the
// port (COM<portNo>), says the order and the rate in a line that reaches the log file at once
// whatever the logging setting says (the order is lost unless someone sends it again, and the
// popup may be closed unread), and whether the cancel could be written, then shows the error popup
// with MissingRateText, returning once it has been closed. The line is handed to the main thread
// before the popup, so it is saved before the popup waits.
void MissingRateExit(printer::PrinterLink& link, Log& log, ErrorPopup& popup, std::int32_t ordersId,
                     std::int32_t portNo, std::uint8_t percent);

}  // namespace server
