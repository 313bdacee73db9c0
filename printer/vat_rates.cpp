#include "printer/vat_rates.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace printer {
namespace {

constexpr int kStepMs = 10;
constexpr std::size_t kMaxAnswerBytes = 1024;

// "Drukarka nie podała stawek VAT." in Windows-1250.
const char* const kNoRates =
    "Drukarka nie poda\xB3"
    "a stawek VAT.";

bool IsDecimalNumber(const std::string& text) {
  std::size_t digits = 0;
  std::size_t dots = 0;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      ++digits;
    } else if (c == '.') {
      ++dots;
    } else {
      return false;
    }
  }
  return digits > 0 && dots <= 1 && text.front() != '.';
}

// Whether the whole part of a decimal number (before its ".") fits an int, as the rate table holds
// it. A larger rate is no rate a printer can have: refused here, where the answer is read, rather
// than later as some other error.
bool WholePartFitsAnInt(const std::string& decimal) {
  const std::size_t end = std::min(decimal.find('.'), decimal.size());
  int whole = 0;
  return std::from_chars(decimal.data(), decimal.data() + end, whole).ec == std::errc();
}

// The value of the field with the given two-letter code in a TAB-separated body; the command
// name before the first TAB is no field.
std::optional<std::string> FieldOf(const std::string& body, const std::string& code) {
  std::size_t start = body.find('\t') + 1;
  if (start == 0) return std::nullopt;
  while (start <= body.size()) {
    std::size_t end = std::min(body.find('\t', start), body.size());
    if (body.compare(start, code.size(), code) == 0 && end - start >= code.size()) {
      return body.substr(start + code.size(), end - start - code.size());
    }
    start = end + 1;
  }
  return std::nullopt;
}

// Takes the first complete answer frame out of `pending`, read as the printer's line is read:
// each STX starts a frame anew (a frame that no ETX ended is dropped), the first ETX after it
// ends the frame, and bytes outside a frame are dropped.
std::optional<ReceivedFrame> TakeFrame(std::string& pending) {
  for (;;) {
    const std::size_t stx = pending.find(kStx);
    if (stx == std::string::npos) {
      pending.clear();
      return std::nullopt;
    }
    pending.erase(0, stx);
    const std::size_t end = pending.find_first_of(std::string{kStx, kEtx}, 1);
    if (end == std::string::npos) return std::nullopt;  // the frame goes on in a later read
    if (pending[end] == kEtx) {
      ReceivedFrame frame = ParseFrameContent(std::string_view(pending).substr(1, end - 1));
      pending.erase(0, end + 1);
      return frame;
    }
    pending.erase(0, end);
  }
}

}  // namespace

std::string RatesFromAnswer(const std::string& body) {
  std::string rates = "vatget";
  for (char letter = 'a'; letter <= 'g'; ++letter) {
    std::optional<std::string> value = FieldOf(body, std::string("v") + letter);
    if (!value) throw PrinterError(kNoRates);
    std::replace(value->begin(), value->end(), ',', '.');
    if (!IsDecimalNumber(*value) || !WholePartFitsAnInt(*value)) throw PrinterError(kNoRates);
    rates += "/" + *value;
  }
  return rates;
}

void ReadVatRates(PrinterLink& link, std::string& rates) {
  link.SendFrame(kVatQuery);
  std::string pending;
  for (int waited = 0; waited < kVatAnswerTimeoutMs; waited += kStepMs) {
    link.clock().Sleep(kStepMs);
    if (link.Interrupted()) break;  // a stop that ends the job: the query gives up at once
    std::size_t waiting = link.port().WaitingInputBytes();
    std::string bytes;
    if (waiting == 0 || !link.port().Read(std::min(waiting, kMaxAnswerBytes), bytes)) continue;
    pending += bytes;
    while (std::optional<ReceivedFrame> frame = TakeFrame(pending)) {
      if (frame->body.rfind(kVatQuery, 0) != 0) continue;
      if (!frame->check_ok) throw PrinterError(kNoRates);
      rates = RatesFromAnswer(frame->body);
      return;
    }
  }
  throw PrinterError(kNoRates);
}

}  // namespace printer
