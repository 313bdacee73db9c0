#include "printer/vat_rates.h"

#include <algorithm>
#include <cctype>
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

// Takes the first complete answer frame out of `pending`; bytes before it are dropped.
std::optional<ReceivedFrame> TakeFrame(std::string& pending) {
  std::size_t stx = pending.find(kStx);
  if (stx == std::string::npos) {
    pending.clear();
    return std::nullopt;
  }
  std::size_t etx = pending.find(kEtx, stx);
  if (etx == std::string::npos) {
    pending.erase(0, stx);
    return std::nullopt;
  }
  ReceivedFrame frame = ParseFrameContent(std::string_view(pending).substr(stx + 1, etx - stx - 1));
  pending.erase(0, etx + 1);
  return frame;
}

}  // namespace

std::string RatesFromAnswer(const std::string& body) {
  std::string rates = "vatget";
  for (char letter = 'a'; letter <= 'g'; ++letter) {
    std::optional<std::string> value = FieldOf(body, std::string("v") + letter);
    if (!value) throw PrinterError(kNoRates);
    std::replace(value->begin(), value->end(), ',', '.');
    if (!IsDecimalNumber(*value)) throw PrinterError(kNoRates);
    rates += "/" + *value;
  }
  return rates;
}

void ReadVatRates(PrinterLink& link, std::string& rates) {
  link.SendFrame(kVatQuery);
  std::string pending;
  for (int waited = 0; waited < kVatAnswerTimeoutMs; waited += kStepMs) {
    link.clock().Sleep(kStepMs);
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
