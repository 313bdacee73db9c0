#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "intake/intake_services.h"
#include "platform/tcp/stop_event.h"
#include "platform/tcp/tcp_listener.h"
#include "server/tcp_server_control.h"

namespace intake {

// The TCP request intake's server TcpServer on port 31411. Opening binds the listen address
// (empty: every interface), listens with a backlog of 5 and starts the waiting thread; when it
// cannot, it says where and why, and the server takes no connections.
//
// Open takes a copy of the main connection's database name and parameters (see IntakeServices)
// before it listens; every request's own connection is made with that copy.
//
// The waiting thread accepts each pending connection itself and hands it to a new connection
// thread, at most 10 alive; with 10 alive further connections wait in the listen queue.
// ClientThreadCount counts the requests in service: it is raised when a connection's request
// line has come, before anything is answered or stored, and lowered when the thread has closed
// that connection, on every exit. A connection that has not brought its line yet does not count
// (a silent terminal or a monitoring probe must not stop the queue poll), and no thread ever
// waits in accept, so an idle server holds the count at 0.
//
// Close stops the waiting thread and the listening, gives up the requests still being read (no
// answer), and waits for the requests in service to end: an answered request is printed to its
// end. Their receipts' log saves and database calls go through the main thread, so the main
// thread must keep carrying out handed-over work while Close waits (QtMainThread::RunServing).
// Open and Close: one thread at a time (the main thread in the program).
class Tserwerfiskf : public server::TcpServerControl {
 public:
  static constexpr std::uint16_t kLocalPort = 31411;
  static constexpr int kBacklog = 5;
  static constexpr int kMaxConnectionThreads = 10;
  // How long a terminal has, from the accept, to send its request line.
  static constexpr std::chrono::milliseconds kReadTimeout{10'000};

  explicit Tserwerfiskf(IntakeServices services, std::uint16_t port = kLocalPort,
                        std::chrono::milliseconds readTimeout = kReadTimeout);
  // Closes the server (see Close).
  ~Tserwerfiskf() override;
  Tserwerfiskf(const Tserwerfiskf&) = delete;
  Tserwerfiskf& operator=(const Tserwerfiskf&) = delete;

  std::optional<std::string> Open(const std::string& localHost) override;
  // Stops the waiting thread and the listening and gives up the requests still being read; the
  // requests in service go on. Does not wait for them.
  void StopTakingConnections();
  void Close();
  bool Listening() const { return listener_.Listening(); }
  std::uint16_t BoundPort() const { return listener_.BoundPort(); }

 private:
  struct ConnectionThread {
    std::thread thread;
    bool ended = false;
  };

  void WaitingThread();
  bool WaitForFreeSlot();
  void StartConnectionThread(platform::TcpConnection client);
  void ServeConnection(platform::TcpConnection client, ConnectionThread& self);
  void JoinEndedThreads();
  void JoinAllThreads();

  IntakeServices services_;
  std::uint16_t port_;
  std::chrono::milliseconds readTimeout_;
  platform::db::ConnectionParams connectionParams_;  // written by Open before any thread runs
  platform::TcpListener listener_;
  platform::StopEvent stop_;
  std::thread waitingThread_;

  std::mutex mutex_;  // guards what follows
  std::condition_variable threadEnded_;
  std::list<ConnectionThread> connectionThreads_;
  int alive_ = 0;
  bool stopping_ = false;
};

}  // namespace intake
