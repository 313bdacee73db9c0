#include "intake/tcp_client_thread.h"

#include <exception>
#include <memory>

#include "intake/request_store.h"
#include "platform/text/visible_text.h"
#include "server/date_time_text.h"
#include "server/job_error_text.h"

namespace intake {
namespace {

using platform::VisibleText;

// Why a request was not stored, after the request line in the line that says so.
const char* const kNoConnection = " - brak polaczenia z baza";
const char* const kInsertFailed = " - nieudane dodanie";

std::string NotStoredLine(const std::string& line, const char* reason) {
  return "NIEZAPISANE ZLECENIE: " + VisibleText(line) + reason;
}

void DisconnectQuietly(platform::db::Database& database) {
  try {
    database.Disconnect();
  } catch (const std::exception&) {
    // The row is stored or not by now; freeing the connection is all that is left.
  }
}

}  // namespace

void TTCPClientThread::Execute() {
  const auto line = ReadRequestLine();
  if (!line) return;
  // From here until its connection is closed the request holds the queue poll.
  inService_.Begin();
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
  const auto request = ParsePrintRequest(line);
  if (!request) {
    // Not three fields, or an order or port that is no whole number: nothing can be stored or
    // printed; the terminal gets no "odebrano".
    LogLine("NIEPOPRAWNE ZLECENIE: " + VisibleText(line));
    return;
  }
  LogLine(VisibleText(request->port) + " - PRT");
  LogLine(VisibleText(request->order) + " - ORD");
  LogLine(VisibleText(request->printerModel) + " - DRK");
  LogLine("--- END");
  // Only a stored request is answered; an unanswered one must not print either, or it would
  // print twice when the terminal sends it again.
  if (!Store(*request, line)) return;
  FReply = "odebrano";
  SendReply();
  services_.clock.Sleep(20);
  try {
    services_.jobs.WydrukFiskalny(request->ordersId, request->portNo, 1, 0, request->printerModel);
  } catch (const std::exception& error) {
    // The stored row waits for the poll; the operator hears why this receipt did not print.
    if (services_.sayError) services_.sayError(server::JobErrorText(request->ordersId, error));
  }
}

// Stores the request on a connection of its own; true once its row is stored. A request that is
// not stored is lost work: it is said in one line whatever the logging setting says.
bool TTCPClientThread::Store(const PrintRequest& request, const std::string& line) {
  std::unique_ptr<platform::db::Database> database;
  try {
    database = services_.openDatabase(connectionParams_);
    database->Connect();
  } catch (const std::exception&) {
    // The client's message may name the database; the line gives the reason alone.
    services_.logUrgent(NotStoredLine(line, kNoConnection));
    return false;
  }
  bool stored = false;
  try {
    stored = StoreRequest(request, services_.settings.TerminalId, *database, services_.clock,
                          services_.logLine);
  } catch (const std::exception&) {
    // The transaction or the data set could not be made: nothing is stored.
  }
  DisconnectQuietly(*database);
  if (!stored) services_.logUrgent(NotStoredLine(line, kInsertFailed));
  return stored;
}

}  // namespace intake
