#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

// How a line read ended.
enum class LineEnd {
  kLine,        // a line ended by CR LF
  kPeerClosed,  // the peer closed (or the connection failed): the line is what came before that
  kTimedOut,    // the deadline passed before a CR LF came
  kStopped,     // the stop descriptor became readable
  kTooLong,     // more than the allowed length came without a CR LF
};

struct LineRead {
  std::string line;
  LineEnd end = LineEnd::kLine;
};

// One accepted TCP connection. Owns its socket: Close (and the destructor) shuts it down in both
// directions and closes it. Not thread-safe: one thread at a time.
class TcpConnection {
 public:
  // At most this many bytes are taken from the socket by one receive.
  static constexpr std::size_t kReceiveChunk = 511;

  explicit TcpConnection(int fd) : fd_(fd) {}
  ~TcpConnection() { Close(); }
  TcpConnection(TcpConnection&& other) noexcept;
  TcpConnection& operator=(TcpConnection&&) = delete;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // The text before the next CR LF, consumed with the CR LF; text after it stays for the next
  // call. Gathers the line over as many receives as it needs. When the peer has closed, returns
  // at once with what it had gathered (empty when nothing came). Gives up at the deadline, when
  // stopFd (-1: none) becomes readable, or when more than maxLength bytes came without a CR LF
  // (a line of exactly maxLength is taken however its CR LF is split over receives); the line is
  // then empty. Socket errors raise nothing: they end the read as kPeerClosed.
  LineRead ReadLine(std::chrono::steady_clock::time_point deadline, int stopFd,
                    std::size_t maxLength);

  // Sends the text and CR LF with one send; the outcome is not examined (a closed peer raises no
  // signal).
  void SendLine(const std::string& text);

  void Close();

 private:
  enum class Wait { kReadable, kTimedOut, kStopped };
  Wait WaitReadable(std::chrono::steady_clock::time_point deadline, int stopFd) const;
  void Receive();

  int fd_;
  std::string pending_;  // received, not yet returned
  bool peerClosed_ = false;
};

}  // namespace platform
