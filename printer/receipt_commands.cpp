/*
 * Builds the tab-separated bodies of the fiscal receipt and sends each one through
 * PrinterLink::SendFrame. A line body holds the cut name, made field-safe and converted to
 * Mazovia, then the rate digit and the price, then a quantity that BoundedBody may shorten. The
 * end of a receipt sends its frames with an interrupt check before each one.
 */
#include "printer/receipt_commands.h"

#include <cmath>

#include "printer/command_text.h"
#include "printer/mazovia.h"
#include "printer/rounding.h"

namespace printer {
namespace {

constexpr int kCommandPauseMs = 10;

// The "trline" body with the quantity shortened when the body would exceed its bound.
TCommandText ReceiptLineBody(std::string_view name, std::size_t name_length,
                             std::string_view quantity, char rate_letter, std::int32_t unit_price,
                             const std::string& tail) {
  // The cut counts bytes and is made before FieldValue and the Mazovia conversion.
  std::string cut_name = FieldValue(name.substr(0, name_length));
  std::string head = std::string("trline\tna") + ToMazovia(cut_name) + "\tvt" +
                     RateDigit(rate_letter) + "\tpr" + std::to_string(unit_price) + "\til";
  return BoundedBody(head, FieldValue(quantity), "\t" + tail);
}

}  // namespace

std::string RateDigit(char rate_letter) {
  // 'A' gives "0", 'C' gives "2" and 'G' gives "6".
  if (rate_letter >= 'A' && rate_letter <= 'G') return std::string(1, '0' + (rate_letter - 'A'));
  // A space, DEL, '#' and every byte outside 21h to 7Eh fall through to the empty value.
  if (rate_letter > ' ' && rate_letter < '\x7F' && rate_letter != '#') {
    return std::string(1, rate_letter);
  }
  return "";
}

void OpenDrawer(PrinterLink& link) {
  link.SendFrame("opendrwr\t");
}
void BeginReceipt(PrinterLink& link) {
  link.SendFrame("trinit\tbmT\t");
}
void CancelReceipt(PrinterLink& link) {
  link.SendFrame("prncancel\t");
}

void SendReceiptLine(PrinterLink& link, std::string_view name, std::string_view quantity,
                     char rate_letter, std::int32_t unit_price) {
  TCommandText body = ReceiptLineBody(name, 29, quantity, rate_letter, unit_price, "rd1\trp1\t");
  link.clock().Sleep(kCommandPauseMs);
  link.SendFrame(body);
}

void SendReceiptLineDiscount(PrinterLink& link, std::string_view name, std::string_view quantity,
                             char rate_letter, std::int32_t unit_price,
                             std::int32_t line_discount) {
  // A discount of 0 or below leaves the tail empty, so the line has no rd or rp field; 150 gives
  // rd1 TAB rp150 TAB.
  std::string tail = line_discount > 0 ? "rd1\trp" + std::to_string(line_discount) + "\t" : "";
  TCommandText body = ReceiptLineBody(name, 39, quantity, rate_letter, unit_price, tail);
  link.clock().Sleep(kCommandPauseMs);
  link.SendFrame(body);
}

std::int64_t PaymentValue(std::uint32_t total, std::uint32_t bill_discount) {
  if (bill_discount == 0) return total;
  // For example, total 1000 with bill discount 150 is 1000 less 1.5 percent, which is 985.
  double rounded = CalcRoundedValue(total, 1, bill_discount / 100.0);
  return static_cast<std::int64_t>(std::nearbyint(rounded));
}

bool EndReceipt(PrinterLink& link, std::uint32_t total, std::uint32_t bill_discount) {
  if (bill_discount > 0) {
    // If a stop comes here, the receipt is left unended with only the frames already written.
    if (link.Interrupted()) return false;
    link.SendFrame("trdiscntbill\trd1\trp" + std::to_string(bill_discount) + "\t");
    link.clock().Sleep(kCommandPauseMs);
  }
  // The payment amount and both fields of trend carry this same value.
  std::string v = std::to_string(PaymentValue(total, bill_discount));
  if (link.Interrupted()) return false;
  link.SendFrame("trpayment\tty0\twa" + v + "\tre0\t");
  link.clock().Sleep(kCommandPauseMs);
  if (link.Interrupted()) return false;
  link.SendFrame("trend\tto" + v + "\tfp" + v + "\t");
  return true;
}

}  // namespace printer
