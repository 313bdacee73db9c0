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
    if (read > kReadsBeforeReopening) {
      job.link().CloseComPort();
      job.clock().Sleep(kReopenPauseMs);
      if (!job.ConnectPrinter()) {
        answer.portLost = true;
        break;
      }
    }
    answer.lastStatus = job.link().ReadEnqStatus();
    answer.reads = read;
    if (ValidEnqAnswer(answer.lastStatus)) {
      answer.validRead = read;
      break;
    }
  }
  return answer;
}

ConfirmationRow ChooseConfirmationRow(const EnqConfirmation& answer, bool RetryPrint) {
  const bool done = ReceiptDone(answer.lastStatus);
  if (answer.validRead >= 1 && answer.validRead <= kLastRequeueRead && !done && RetryPrint) {
    return ConfirmationRow::kRequeue;
  }
  if (done) return ConfirmationRow::kPrinted;
  if (answer.portLost) return ConfirmationRow::kPortLost;
  return ConfirmationRow::kNothing;
}

}  // namespace server
