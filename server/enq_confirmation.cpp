#include "server/enq_confirmation.h"

namespace server {
namespace {

constexpr int kEnqReads = 5;
constexpr int kReadsBeforeReopening = 3;
constexpr int kLastRequeueRead = 4;  // a valid answer at read 5 never asks for a new attempt
constexpr int kReopenPauseMs = 500;

bool ValidEnqAnswer(std::uint8_t status) {
  return status >= 0x60 && status <= 0x6F;
}

bool ReceiptDone(std::uint8_t status) {
  return (status & 0x01) != 0;
}

}  // namespace

EnqConfirmation ReadEnqConfirmation(PrintJobContext& job) {
  EnqConfirmation answer;
  for (int read = 1; read <= kEnqReads; ++read) {
    if (job.Stopped()) {
      answer.stopped = true;
      break;
    }
    if (read > kReadsBeforeReopening) {
      job.link().CloseComPort();
      job.clock().Sleep(kReopenPauseMs);
      if (!job.ConnectPrinter()) {
        answer.portLost = true;
        break;
      }
    }
    const std::uint8_t status = job.link().ReadEnqStatus();
    // A read that a stop cut short gives 255 with no byte read: the printer was not silent, it was
    // not heard out, and no later read is made.
    if (status == kNoEnqAnswer && job.Stopped()) {
      answer.stopped = true;
      break;
    }
    answer.lastStatus = status;
    answer.reads = read;
    if (ValidEnqAnswer(answer.lastStatus)) {
      answer.validRead = read;
      break;
    }
  }
  return answer;
}

ConfirmationRow ChooseConfirmationRow(const EnqConfirmation& answer, bool RetryPrint) {
  // Reads that a stop ended count as a silent printer's: the receipt's end went out, and a second
  // fiscal receipt of one sale would be worse than one to check by hand.
  const bool done = answer.stopped || ReceiptDone(answer.lastStatus);
  if (answer.validRead >= 1 && answer.validRead <= kLastRequeueRead && !done && RetryPrint) {
    return ConfirmationRow::kRequeue;
  }
  if (done) return ConfirmationRow::kPrinted;
  if (answer.portLost) return ConfirmationRow::kPortLost;
  return ConfirmationRow::kNothing;
}

}  // namespace server
