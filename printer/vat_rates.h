#pragma once

#include <string>

#include "printer/printer_link.h"

namespace printer {

// Asks the printer for its seven VAT rates and fills `rates` with "vatget/A/B/C/D/E/F/G", each
// rate a decimal number with "." ("vatget/23.00/8.00/5.00/0.00/0.00/0.00/0.00").
//
// The query is the frame "vatget" TAB. The printer answers with one frame of the same form,
// STX "vatget" TAB "va"{rate A} TAB "vb"{rate B} TAB ... "vg"{rate G} TAB "#" {check text} ETX,
// each rate a decimal number with "," or "." (100 names an exempt rate, 101 an unused one).
// Bytes before the answer's STX and frames that are not a "vatget" answer are skipped; each STX
// starts a frame anew, so a stray STX before the answer does not hide it. The
// answer is awaited for at most kVatAnswerTimeoutMs in steps of 10 ms, and no longer once the
// link's pauses are interrupted; no answer, a check text that does not match, or a rate field that
// is missing, not a number or one whose whole part does not fit an int, throws PrinterError.
void ReadVatRates(PrinterLink& link, std::string& rates);

inline constexpr int kVatAnswerTimeoutMs = 3000;
inline constexpr const char* kVatQuery = "vatget\t";

// The rate text of an answer body ("vatget" TAB "va23,00" TAB ...); throws PrinterError.
std::string RatesFromAnswer(const std::string& body);

}  // namespace printer
