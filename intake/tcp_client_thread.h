#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "intake/intake_services.h"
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

  // readDeadline: when the request line must have come; stopFd: readable once the server stops
  // (a request still being read is then given up).
  TTCPClientThread(platform::TcpConnection& client, const IntakeServices& services,
                   std::chrono::steady_clock::time_point readDeadline, int stopFd)
      : FClient(client), services_(services), readDeadline_(readDeadline), stopFd_(stopFd) {}

  // Reads the request line and serves it: "init" is answered "init ok"; a print request is
  // answered "odebrano", logged, stored on a connection of its own and printed by the fiscal
  // receipt. Gives up without an answer when no line comes. Errors (the database connection, a
  // field that is no whole number, the receipt's error exit) pass to the caller.
  void Execute();

 private:
  std::optional<std::string> ReadRequestLine();
  void SendReply();
  void ServePrintRequest(const std::string& line);
  void LogLine(const std::string& text) const { services_.logLine(text); }

  platform::TcpConnection& FClient;
  std::string FReply;
  const IntakeServices& services_;
  std::chrono::steady_clock::time_point readDeadline_;
  int stopFd_;
};

}  // namespace intake
