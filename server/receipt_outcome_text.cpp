/*
 * Builds the ASCII Polish operator lines for receipts whose outcome must be checked by hand. Each
 * line starts with OfOrder's lead word and order number, then names the COM port and, where an ENQ
 * confirmation exists, EnqAnswerText's read count and last status byte. Both unconfirmed lines
 * share NotConfirmed, whose wording depends on whether a stop ended the reads.
 */
#include "server/receipt_outcome_text.h"

#include <cstdio>

namespace server {
namespace {

std::string OfOrder(const char* lead, std::int32_t ordersId) {
  return std::string(lead) + " zamowienia " + std::to_string(ordersId) + ": ";
}

std::string Printer(std::int32_t portNo) {
  return "drukarka na COM" + std::to_string(portNo);
}

// Two upper-case hex digits plus the terminator fit text[4]; 0x60 gives "60h".
std::string HexByte(std::uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", byte);
  return std::string(text) + "h";
}

// A stop names itself and only the reads made before it, if any.
std::string NotConfirmed(std::int32_t ordersId, std::int32_t portNo,
                         const EnqConfirmation& answer) {
  const std::string lead = OfOrder("NIEPOTWIERDZONY PARAGON", ordersId);
  // Without a stop the answer is always shown; after a stop it is shown only when at least one
  // read was made, so zero reads add nothing after the port.
  if (!answer.stopped) {
    return lead + Printer(portNo) + " nie potwierdzila paragonu (" + EnqAnswerText(answer) + ")";
  }
  return lead + "program zatrzymany przed potwierdzeniem paragonu przez drukarke na COM" +
         std::to_string(portNo) +
         (answer.reads > 0 ? " (" + EnqAnswerText(answer) + ")" : std::string());
}

}  // namespace

std::string WriteErrorCause(std::int32_t portNo) {
  return "blad zapisu do portu COM" + std::to_string(portNo);
}

std::string EnqAnswerText(const EnqConfirmation& answer) {
  std::string text = "odczyt " + std::to_string(answer.reads) + ": ";
  // validRead is checked first, so a valid read shows only its status byte even if that byte
  // equals kNoEnqAnswer; otherwise kNoEnqAnswer means no answer came, and any other byte is marked
  // as an invalid answer.
  if (answer.validRead != 0) {
    text += HexByte(answer.lastStatus);
  } else if (answer.lastStatus == kNoEnqAnswer) {
    text += "brak odpowiedzi";
  } else {
    text += HexByte(answer.lastStatus) + ", niepoprawna odpowiedz";
  }
  if (answer.portLost) text += ", port nie dal sie ponownie otworzyc";
  return text;
}

std::string UnconfirmedCountedLine(std::int32_t ordersId, std::int32_t portNo,
                                   const EnqConfirmation& answer, bool counted) {
  // counted chooses between "counted as printed" and "not booked"; either way the line ends by
  // asking the operator to check the printout.
  return NotConfirmed(ordersId, portNo, answer) +
         (counted ? ", zaliczony jako wydrukowany" : " i nie zostal zaksiegowany") +
         " - sprawdz, czy zostal wydrukowany";
}

std::string UnconfirmedUncountedLine(std::int32_t ordersId, std::int32_t portNo,
                                     const EnqConfirmation& answer) {
  return NotConfirmed(ordersId, portNo, answer) +
         ", zamowienie nie zaliczone i nie dodane ponownie do kolejki - sprawdz, czy paragon "
         "zostal wydrukowany, a jesli nie, wyslij zamowienie ponownie";
}

std::string NotDoneLine(std::int32_t ordersId, std::int32_t portNo, const EnqConfirmation& answer) {
  return OfOrder("NIEWYDRUKOWANY PARAGON", ordersId) + Printer(portNo) +
         " zglosila paragon jako niewykonany (" + EnqAnswerText(answer) +
         "), zamowienie nie zaliczone i nie dodane ponownie do kolejki - wyslij je ponownie";
}

std::string MissingRateLine(std::int32_t ordersId, std::int32_t portNo, std::uint8_t percent,
                            bool cancelled) {
  return OfOrder("BRAK STAWKI VAT", ordersId) + "stawka " + std::to_string(percent) +
         "% nie wystepuje w urzadzeniu fiskalnym, " +
         (cancelled
              ? std::string("paragon anulowany")
              : "anulowanie paragonu nie dotarlo do drukarki (" + WriteErrorCause(portNo) + ")") +
         ", zamowienie nie wydrukowane - wyslij je ponownie";
}

std::string UnfinishedReceiptLine(std::int32_t ordersId, const std::string& cause, bool requeued) {
  return OfOrder("NIEDOKONCZONY PARAGON", ordersId) + cause +
         ", paragon nie zaliczony jako wydrukowany, " +
         (requeued ? "zamowienie wraca do kolejki"
                   : "zamowienie nie wrocilo do kolejki - wyslij je ponownie");
}

}  // namespace server
