#include "intake/serwerfisk.h"

#include <exception>
#include <utility>

#include "intake/tcp_client_thread.h"

namespace intake {

Tserwerfiskf::Tserwerfiskf(IntakeServices services, std::uint16_t port,
                           std::chrono::milliseconds readTimeout)
    : services_(std::move(services)), port_(port), readTimeout_(readTimeout) {}

Tserwerfiskf::~Tserwerfiskf() {
  Close();
}

std::optional<std::string> Tserwerfiskf::Open(const std::string& localHost) {
  Close();
  connectionParams_ = services_.mainConnectionParams();
  if (!listener_.Listen(localHost, port_, kBacklog)) {
    return (localHost.empty() ? std::string("0.0.0.0") : localHost) + ":" + std::to_string(port_) +
           ": " + listener_.Failure();
  }
  stop_.Reset();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  waitingThread_ = std::thread([this] { WaitingThread(); });
  return std::nullopt;
}

void Tserwerfiskf::StopTakingConnections() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.Set();
  threadEnded_.notify_all();
  if (waitingThread_.joinable()) waitingThread_.join();
  listener_.Close();
}

void Tserwerfiskf::Close() {
  StopTakingConnections();
  JoinAllThreads();
}

void Tserwerfiskf::WaitingThread() {
  try {
    while (WaitForFreeSlot() && listener_.WaitForPending(stop_.Fd())) {
      JoinEndedThreads();
      if (auto client = listener_.Accept()) {
        StartConnectionThread(std::move(*client));
      } else if (stop_.WaitFor(std::chrono::milliseconds(100))) {
        // No connection could be taken (out of descriptors, say): a short pause keeps the
        // waiting thread from spinning on a connection that stays pending.
        return;
      }
    }
  } catch (...) {
    // The server takes no further connections; the requests in service end as usual.
  }
}

// Waits while 10 connection threads are alive; false once the server stops.
bool Tserwerfiskf::WaitForFreeSlot() {
  std::unique_lock lock(mutex_);
  threadEnded_.wait(lock, [this] { return stopping_ || alive_ < kMaxConnectionThreads; });
  return !stopping_;
}

void Tserwerfiskf::StartConnectionThread(platform::TcpConnection client) {
  const std::lock_guard lock(mutex_);
  auto& self = connectionThreads_.emplace_back();
  try {
    self.thread = std::thread(
        [this, &self](platform::TcpConnection accepted) {
          ServeConnection(std::move(accepted), self);
        },
        std::move(client));
    ++alive_;
  } catch (const std::exception&) {
    // No thread could be made: the connection is closed unanswered.
    connectionThreads_.pop_back();
  }
}

void Tserwerfiskf::ServeConnection(platform::TcpConnection client, ConnectionThread& self) {
  {
    RequestInService inService(services_.counters.ClientThreadCount);
    try {
      TTCPClientThread(client, services_, connectionParams_, inService,
                       std::chrono::steady_clock::now() + readTimeout_, stop_.Fd())
          .Execute();
    } catch (...) {
      // A request ends without a message whatever ended it; the terminal sees the connection
      // close.
    }
    client.Close();
  }  // the request, if one came, leaves the count once its connection is closed
  const std::lock_guard lock(mutex_);
  self.ended = true;
  --alive_;
  threadEnded_.notify_all();
}

void Tserwerfiskf::JoinEndedThreads() {
  std::list<ConnectionThread> ended;
  {
    const std::lock_guard lock(mutex_);
    for (auto it = connectionThreads_.begin(); it != connectionThreads_.end();) {
      const auto next = std::next(it);
      if (it->ended) ended.splice(ended.end(), connectionThreads_, it);
      it = next;
    }
  }
  for (auto& connection : ended) connection.thread.join();
}

void Tserwerfiskf::JoinAllThreads() {
  std::list<ConnectionThread> all;
  {
    const std::lock_guard lock(mutex_);
    all.swap(connectionThreads_);
  }
  for (auto& connection : all) connection.thread.join();
}

}  // namespace intake
