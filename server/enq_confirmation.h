#pragma once

#include <cstdint>

#include "server/print_job_frame.h"

namespace server {

// The status byte of a read that got no answer: the printer was silent.
inline constexpr std::uint8_t kNoEnqAnswer = 255;

// What the printer said, after a fiscal receipt, to the ENQ question whether the receipt went
// through.
struct EnqConfirmation {
  int reads = 0;                           // status reads made to their end, 0 to 5
  std::uint8_t lastStatus = kNoEnqAnswer;  // the last byte read, valid or not
  int validRead = 0;      // the read that gave a valid answer (60h..6Fh), 0 when none did
  bool portLost = false;  // a reopening of the port failed
  bool stopped = false;   // a stop that ends the running job ended the reads
};

// Asks the printer on the job's open port: reads 1 to 3 at once, reads 4 and 5 each after the port
// was closed, 500 ms waited and the port reopened; the first valid answer ends the loop, and a
// reopening that fails ends it without reading (the port is then lost and stays closed). A stop
// that ends the running job ends it too, before the next read or reopening: a read that it cut
// short (no byte came) is not counted, so reads and lastStatus tell only of reads that were made.
EnqConfirmation ReadEnqConfirmation(PrintJobContext& job);

// What the confirmation books, the first row whose condition holds.
enum class ConfirmationRow {
  kRequeue = 1,   // a valid answer with bit 0 clear at reads 1 to 4 and RetryPrint: print again
  kPrinted = 2,   // bit 0 of the last byte set (a silent printer too), or the reads stopped before
                  // a valid answer came: raise the print counter
  kPortLost = 3,  // bit 0 clear and the port lost: mark the order and print again
  kNothing = 4,   // anything else
};

ConfirmationRow ChooseConfirmationRow(const EnqConfirmation& answer, bool RetryPrint);

}  // namespace server
