/*
 * Maps a receipt row's VAT rate id to the letter a fiscal printer expects, using a rule chosen
 * once from the printer model, and ends a receipt whose rate the printer lacks. RateLetters looks
 * up the row's percent in the VAT table, then asks either the printer's own rate table or the
 * fixed percent table for a letter. MissingRateExit cancels the receipt, closes the port, logs
 * urgently and shows a modal popup, in that order.
 */
#include "server/rate_letters.h"

#include <stdexcept>

#include "platform/text/cp1250.h"
#include "printer/receipt_commands.h"
#include "server/receipt_outcome_text.h"

namespace server {
namespace {

const char* const kPrinterTableModels[] = {"POSNET", "POSNET1", "POSNET2", "EMAR", "EMAR2"};

}  // namespace

RateLetterRule RateLetterRuleFor(const std::string& printerModel) {
  const std::string model = platform::UpperAscii(printerModel);
  if (model == "KORVAL") return RateLetterRule::kDigitLetters;
  for (const char* tableModel : kPrinterTableModels) {
    if (model == tableModel) return RateLetterRule::kPrinterTable;
  }
  return RateLetterRule::kFixedLetters;
}

std::optional<char> TableRateLetter(RateLetterRule rule, std::uint8_t percent, bool exempt) {
  const bool digits = rule == RateLetterRule::kDigitLetters;
  switch (percent) {
    case 22:
    case 23:
      return digits ? '1' : 'A';
    case 7:
    case 8:
      return digits ? '2' : 'B';
    case 3:
    case 5:
      return digits ? '3' : 'C';
    case 0:
      if (exempt) return digits ? '9' : 'Z';
      return digits ? '4' : 'D';
    default:
      return std::nullopt;
  }
}

std::optional<char> PrinterTableLetter(const PrinterRates& rates, std::uint8_t percent) {
  for (std::size_t i = 0; i < rates.size(); ++i) {
    // Position 0 gives 'A', so a rate of 8 held third gives 'C'; the first match wins.
    if (rates[i] == percent) return static_cast<char>('A' + i);
  }
  return std::nullopt;
}

RateLetters::RateLetters(const std::string& printerModel, const VatRates& vat,
                         const std::optional<PrinterRates>& printerRates)
    : rule_(RateLetterRuleFor(printerModel)), vat_(vat), printerRates_(printerRates) {
  if (rule_ == RateLetterRule::kPrinterTable && !printerRates_) {
    // Checked here so that TakeRow can dereference printerRates_ without a test.
    throw std::logic_error("the printer's rate table was not read for " + printerModel);
  }
}

bool RateLetters::TakeRow(std::int32_t vatId) {
  if (vatId < 1 || vatId > kMaxVatId) {
    throw std::runtime_error("VAT rate id " + std::to_string(vatId) + " is outside 1.." +
                             std::to_string(kMaxVatId));
  }
  percent_ = vat_.VatPercent[static_cast<std::size_t>(vatId)];
  std::optional<char> letter;
  if (rule_ == RateLetterRule::kPrinterTable) {
    letter = PrinterTableLetter(*printerRates_, percent_);
    // Only the printer-table rule treats an unnamed percent as missing.
    if (!letter) return false;
  } else {
    letter = TableRateLetter(rule_, percent_, vatId == vat_.ExemptVatId);
  }
  // Under the fixed and digit rules an unnamed percent keeps the previous letter: a 12% row after
  // a 23% row stays 'A'.
  if (letter) letter_ = *letter;
  return true;
}

std::string MissingRateText(std::uint8_t percent) {
  return "Stawka " + std::to_string(percent) +
         "% nie wyst\xEApuje w urz\xB9"
         "dzeniu fiskalnym.";
}

void MissingRateExit(printer::PrinterLink& link, Log& log, ErrorPopup& popup, std::int32_t ordersId,
                     std::int32_t portNo, std::uint8_t percent) {
  const std::uint64_t failedBefore = link.FailedFrameWrites();
  printer::CancelReceipt(link);
  // The cancel counts as written only when it added no failed frame write to the link's counter.
  const bool cancelled = link.FailedFrameWrites() == failedBefore;
  link.CloseComPort();
  log.Urgent(MissingRateLine(ordersId, portNo, percent, cancelled));
  popup.ShowModal(MissingRateText(percent));
}

}  // namespace server
