#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "printer/printer_link.h"

namespace printer {

// Fiscal receipt and drawer commands. Each sends its frames through link.SendFrame on the port the
// print job opened; none reads an answer or knows the printer model. Texts are Windows-1250; every
// byte below 20h in a name or quantity text goes out as a blank.

// "opendrwr" TAB
void OpenDrawer(PrinterLink& link);
// "trinit" TAB "bmT" TAB
void BeginReceipt(PrinterLink& link);
// "prncancel" TAB
void CancelReceipt(PrinterLink& link);

// One "trline": the name cut to 29 characters, then the constant fields "rd1" and "rp1".
// Waits 10 ms before the frame.
void SendReceiptLine(PrinterLink& link, std::string_view name, std::string_view quantity,
                     char rate_letter, std::int32_t unit_price);
// One "trline": the name cut to 39 characters, and "rd1" "rp"{discount} when the line discount
// (hundredths of a percent) is above 0. Waits 10 ms before the frame.
void SendReceiptLineDiscount(PrinterLink& link, std::string_view name, std::string_view quantity,
                             char rate_letter, std::int32_t unit_price, std::int32_t line_discount);

// "trdiscntbill" when the bill discount (hundredths of a percent) is above 0, then "trpayment"
// and "trend" with the payment value; 10 ms after the discount and after the payment frame.
// True once "trend" went out. Once the link's pauses are interrupted no further frame is sent and
// it gives false: the receipt is then not ended and its sender cancels it.
bool EndReceipt(PrinterLink& link, std::uint32_t total, std::uint32_t bill_discount);

// The value of the "vt" field for a rate letter: "A" to "G" give "0" to "6". Any other printable
// ASCII character (the digit letters "1" to "4" and "9", the exempt letter "Z") is sent as it
// stands: a printer that names its rates so takes it, and one that does not refuses the line,
// so a line is never booked under a guessed rate. NUL (no letter) and other bytes give an empty
// value, which every printer refuses.
std::string RateDigit(char rate_letter);

// The payment value of EndReceipt: the total less bill_discount / 100 percent, rounded by digits
// with threshold 4 and then to the nearest integer, a half to the even one.
std::int64_t PaymentValue(std::uint32_t total, std::uint32_t bill_discount);

}  // namespace printer
