#pragma once

#include <cstdint>
#include <string>

#include "server/enq_confirmation.h"

namespace server {

// The lines that tell the operator of a fiscal receipt whose outcome someone must check or finish
// by hand. ASCII Polish, one upper-case lead word per kind, so that fisk.log can be searched for
// them; each names the order and says only what happened.

// A frame that could not be written to COM<portNo>, as the lines name it: "blad zapisu do portu
// COM1".
std::string WriteErrorCause(std::int32_t portNo);

// The printer's last answer to the ENQ question, as the lines name it: "odczyt 1: 60h",
// "odczyt 5: 70h, niepoprawna odpowiedz", "odczyt 5: brak odpowiedzi"; a port that could not be
// reopened adds ", port nie dal sie ponownie otworzyc".
std::string EnqAnswerText(const EnqConfirmation& answer);

// No valid answer, and the receipt counted as printed (counted: the booking committed) or, when
// the booking failed, not booked at all: "NIEPOTWIERDZONY PARAGON zamowienia N: drukarka na COMp
// nie potwierdzila paragonu (...), zaliczony jako wydrukowany - sprawdz, czy zostal wydrukowany".
// When a stop ended the reads, the line names the stop and the last read made before it, if any:
// "NIEPOTWIERDZONY PARAGON zamowienia N: program zatrzymany przed potwierdzeniem paragonu przez
// drukarke na COMp (odczyt 2: 70h, niepoprawna odpowiedz), zaliczony jako wydrukowany - ...".
std::string UnconfirmedCountedLine(std::int32_t ordersId, std::int32_t portNo,
                                   const EnqConfirmation& answer, bool counted);

// No valid answer, and the order neither counted nor queued again.
std::string UnconfirmedUncountedLine(std::int32_t ordersId, std::int32_t portNo,
                                     const EnqConfirmation& answer);

// A valid answer that the receipt was not done, and the order neither counted nor queued again:
// "NIEWYDRUKOWANY PARAGON zamowienia N: ...".
std::string NotDoneLine(std::int32_t ordersId, std::int32_t portNo, const EnqConfirmation& answer);

// A VAT rate of the order missing in the printer: the receipt cancelled, nothing booked or queued
// again: "BRAK STAWKI VAT zamowienia N: stawka 7% nie wystepuje w urzadzeniu fiskalnym, paragon
// anulowany, ...". When the cancel could not be written to COM<portNo> (cancelled false), the line
// says so in place of "paragon anulowany".
std::string MissingRateLine(std::int32_t ordersId, std::int32_t portNo, std::uint8_t percent,
                            bool cancelled);

// A receipt that could not be finished (cause: why, such as "blad zapisu do portu COM1"), booked
// as lost with the port: "NIEDOKONCZONY PARAGON zamowienia N: <cause>, ...", which says that the
// order goes back to the queue only when that booking committed (requeued).
std::string UnfinishedReceiptLine(std::int32_t ordersId, const std::string& cause, bool requeued);

}  // namespace server
