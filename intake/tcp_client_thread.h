#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "intake/intake_services.h"
#include "intake/print_request.h"
#include "intake/request_in_service.h"
#include "platform/firebird/database.h"
#include "platform/tcp/tcp_connection.h"

namespace intake {

// The work of one connection thread: one request on one accepted connection. Used by its own
// thread only; the services are shared with the other connection threads.
class TTCPClientThread {
 public:
  // A request must come within this many reads of a line (empty lines count); the thread gives
  // up at the last one whatever it brings.
  static constexpr int kMaxReads = 1000;
  // A request line longer than this, still without its CR LF, is given up: a real one is a few
  // dozen bytes, and gathering without end would let one terminal exhaust memory.
  static constexpr std::size_t kMaxLineLength = 1024;

  // connectionParams: the main connection's, copied when the server opened; inService: begun
  // once the request line has come; readDeadline: when the request line must have come; stopFd:
  // readable once the server stops (a request still being read is then given up). All borrowed.
  TTCPClientThread(platform::TcpConnection& client, const IntakeServices& services,
                   const platform::db::ConnectionParams& connectionParams,
                   RequestInService& inService, std::chrono::steady_clock::time_point readDeadline,
                   int stopFd)
      : FClient(client),
        services_(services),
        connectionParams_(connectionParams),
        inService_(inService),
        readDeadline_(readDeadline),
        stopFd_(stopFd) {}

  // Reads the request line and serves it: "init" is answered "init ok"; a print request is
  // logged, stored on a connection of its own, answered "odebrano" once its row is stored, and
  // printed by the fiscal receipt. A request that cannot be stored is not answered and not
  // printed (the terminal sends it again) and is said in the log whatever logging says. Gives up
  // without an answer when no line comes. An error of the receipt is said (sayError) with the
  // order's number.
  void Execute();

 private:
  std::optional<std::string> ReadRequestLine();
  void SendReply();
  void ServePrintRequest(const std::string& line);
  bool Store(const PrintRequest& request, const std::string& line);
  void LogLine(const std::string& text) const { services_.logLine(text); }

  platform::TcpConnection& FClient;
  std::string FReply;
  const IntakeServices& services_;
  const platform::db::ConnectionParams& connectionParams_;
  RequestInService& inService_;
  std::chrono::steady_clock::time_point readDeadline_;
  int stopFd_;
};

}  // namespace intake
