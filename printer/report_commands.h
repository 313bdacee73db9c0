#pragma once

#include <cstdint>
#include <string_view>

#include "printer/printer_link.h"

namespace printer {

// Report and non-fiscal printout commands: numbers separated by ";", a two-character code, then
// for some commands text lines ended by CR. Each sends one frame through link.SendFrame and does
// not pause. Texts are Windows-1250; every byte below 20h in a line text or payment name goes out
// as a blank.

// 0;n;1$w
void NonFiscalBegin(PrinterLink& link, std::int32_t n);
// n;255$w
void NonFiscalLine255(PrinterLink& link, std::int32_t n);
// n;254;1$w
void NonFiscalLine254(PrinterLink& link, std::int32_t n);
// n;k$w {text} CR {amount as "0.00 PLN"} CR; the text is sent unconverted, shortened to fit.
void NonFiscalTextLine(PrinterLink& link, std::int32_t n, std::int32_t line_no,
                       std::string_view text, double amount);
// 1;n;0;3$w "Tranzakcja nr: "{transaction} CR " " CR ToMazovia("Płatność: "{payment}) CR
void NonFiscalEnd(PrinterLink& link, std::int32_t n, std::int32_t transaction_no,
                  std::string_view payment_name);
// #r
void DailyReport(PrinterLink& link);
// yy;m;d;yy;m;d;1#o, each year without its first two characters (2005 gives 05).
void PeriodicReport(PrinterLink& link, int year1, int month1, int day1, int year2, int month2,
                    int day2);

}  // namespace printer
