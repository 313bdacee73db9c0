#include "intake/tcp_client_thread.h"

#include <exception>

#include "intake/print_request.h"
#include "intake/request_store.h"
#include "platform/text/str_to_int.h"
#include "server/date_time_text.h"

namespace intake {

void TTCPClientThread::Execute() {
  const auto line = ReadRequestLine();
  if (!line) return;
  if (*line == "init") {
    FReply = "init ok";
    SendReply();
    return;
  }
  ServePrintRequest(*line);
}

// Reads until a read brings a non-empty line. Reads 1 to 999 can bring the request; the 1000th
// would be given up whatever it brought, so it is not made. A peer that has closed, the read
// deadline and the server's stop end the reading at once, since no line can follow.
std::optional<std::string> TTCPClientThread::ReadRequestLine() {
  for (int read = 1; read < kMaxReads; ++read) {
    auto got = FClient.ReadLine(readDeadline_, stopFd_, kMaxLineLength);
    if (!got.line.empty()) return std::move(got.line);
    if (got.end != platform::LineEnd::kLine) return std::nullopt;
  }
  return std::nullopt;
}

void TTCPClientThread::SendReply() {
  FClient.SendLine(FReply);
}

void TTCPClientThread::ServePrintRequest(const std::string& line) {
  LogLine("*** BEGIN " + server::DateTimeText(services_.clock.Now()));
  const auto request = SplitPrintRequest(line);
  if (!request) {
    // Not three fields: nothing can be stored or printed; the terminal gets no "odebrano".
    LogLine("NIEPOPRAWNE ZLECENIE: " + line);
    return;
  }
  LogLine(request->port + " - PRT");
  LogLine(request->order + " - ORD");
  LogLine(request->printerModel + " - DRK");
  LogLine("--- END");
  FReply = "odebrano";
  SendReply();

  {
    const auto database = services_.openDatabase(services_.mainConnectionParams());
    database->Connect();
    StoreRequest(*request, services_.settings.TerminalId, *database, services_.clock,
                 services_.logLine);
    try {
      database->Disconnect();
    } catch (const std::exception&) {
      // The row is stored or not by now; freeing the connection is all that is left.
    }
  }
  services_.clock.Sleep(20);
  const std::int32_t portNo = platform::StrToInt(request->port);
  const std::int32_t ordersId = platform::StrToInt(request->order);
  services_.jobs.WydrukFiskalny(ordersId, portNo, 1, 0, request->printerModel);
}

}  // namespace intake
