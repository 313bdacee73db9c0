/*
 * Builds the report and non-fiscal printout commands and sends each as one frame. Numbers joins
 * the leading numbers and a code follows them. The commands that carry text pass it through
 * BoundedBody, where the text between head and tail is the part that may be shortened.
 */
#include "printer/report_commands.h"

#include <initializer_list>
#include <string>

#include "printer/command_text.h"
#include "printer/mazovia.h"
#include "printer/rounding.h"

namespace printer {
namespace {

constexpr const char* kCr = "\r";

// Joins with ';' and leaves no trailing separator: {"0","7","1"} gives "0;7;1", and an empty list
// gives an empty text.
std::string Numbers(std::initializer_list<std::string> numbers) {
  std::string text;
  for (const auto& number : numbers) {
    if (!text.empty()) text += ';';
    text += number;
  }
  return text;
}

std::string N(std::int32_t value) {
  return std::to_string(value);
}

std::string YearText(int year) {
  std::string text = std::to_string(year);
  // Drops the first two characters, so 2005 gives "05" and 123 gives "3"; a year of one or two
  // characters gives an empty field.
  return text.size() > 2 ? text.substr(2) : "";
}

}  // namespace

void NonFiscalBegin(PrinterLink& link, std::int32_t n) {
  link.SendFrame(Numbers({"0", N(n), "1"}) + "$w");
}

void NonFiscalLine255(PrinterLink& link, std::int32_t n) {
  link.SendFrame(Numbers({N(n), "255"}) + "$w");
}

void NonFiscalLine254(PrinterLink& link, std::int32_t n) {
  link.SendFrame(Numbers({N(n), "254", "1"}) + "$w");
}

void NonFiscalTextLine(PrinterLink& link, std::int32_t n, std::int32_t line_no,
                       std::string_view text, double amount) {
  std::string head = Numbers({N(n), N(line_no)}) + "$w";
  // For example, 12.5 gives "12.50 PLN" between the two CRs.
  std::string tail = std::string(kCr) + AmountText(amount) + kCr;
  link.SendFrame(BoundedBody(head, FieldValue(text), tail));
}

void NonFiscalEnd(PrinterLink& link, std::int32_t n, std::int32_t transaction_no,
                  std::string_view payment_name) {
  std::string head = Numbers({"1", N(n), "0", "3"}) + "$w" + "Tranzakcja nr: " + N(transaction_no) +
                     kCr + " " + kCr +
                     ToMazovia(
                         "P\xB3"
                         "atno\x9C\xE6: ");
  // The payment name is made field-safe and then converted; this name is the part that may be
  // shortened, not the head.
  link.SendFrame(BoundedBody(head, ToMazovia(FieldValue(payment_name)), kCr));
}

void DailyReport(PrinterLink& link) {
  link.SendFrame("#r");
}

void PeriodicReport(PrinterLink& link, int year1, int month1, int day1, int year2, int month2,
                    int day2) {
  link.SendFrame(Numbers({YearText(year1), std::to_string(month1), std::to_string(day1),
                          YearText(year2), std::to_string(month2), std::to_string(day2), "1"}) +
                 "#o");
}

}  // namespace printer
