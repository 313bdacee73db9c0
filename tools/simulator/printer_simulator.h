#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "printer/frame.h"

namespace simulator {

using printer::ReceivedFrame;

// How the simulated printer answers status requests and the rate query.
enum class Behaviour {
  kReady,   // scripted answers, else the defaults; the rate query gets the configured rates
  kSilent,  // answers nothing
  kJunk,    // answers every request with kJunkAnswer
};

// Bytes that are no status byte of a real printer and no frame.
inline constexpr std::string_view kJunkAnswer{"\x3F\x00\xEE\x00", 4};

// A fiscal printer on a pseudo-terminal, linked as <dir>/COM<n> for FISKALNA_COM_DIR. A reader
// thread parses STX body "#" check ETX frames, verifies every check text with FrameCrc and records
// each frame in order; it answers DLE (10h) and ENQ (05h) with the next scripted answer or the
// default (a ready printer: DLE 70h, ENQ 61h) and the query "vatget" TAB with the configured rates
// ("vatget" TAB "va23.00" TAB ... "vg0.00" TAB, framed). Stray bytes outside a frame are ignored.
// All members are thread-safe. The destructor stops the thread, removes the link and closes the
// pseudo-terminal. The simulator keeps the terminal's slave side open itself, so that the client
// may close and reopen the port, but never locks it.
class PrinterSimulator {
 public:
  // Throws std::runtime_error when the pseudo-terminal or the link cannot be made. A stale link
  // of the same name is replaced.
  PrinterSimulator(const std::string& dir, int port_no);
  ~PrinterSimulator();
  PrinterSimulator(const PrinterSimulator&) = delete;
  PrinterSimulator& operator=(const PrinterSimulator&) = delete;

  const std::string& LinkPath() const { return link_path_; }      // <dir>/COM<n>
  const std::string& DevicePath() const { return device_path_; }  // /dev/pts/<k>

  void SetBehaviour(Behaviour behaviour);
  // The answer to a DLE (ENQ) request when no scripted answer is queued.
  void SetDefaultDleAnswer(std::string bytes);
  void SetDefaultEnqAnswer(std::string bytes);
  // The answer to the next DLE (ENQ) request, in order; an empty answer sends nothing.
  void QueueDleAnswer(std::string bytes);
  void QueueEnqAnswer(std::string bytes);
  // The seven rates of "A" to "G" sent to the rate query; default 23, 8, 5, 0, 0, 0, 0.
  void SetRates(std::vector<double> rates);
  // Writes bytes to the client now, unasked.
  void Send(std::string_view bytes);
  // Closes the terminal's master side: from now on every write of the client fails.
  void HangUp();

  std::vector<ReceivedFrame> Frames() const;
  // The DLE and ENQ request bytes received outside frames, in order.
  std::string StatusRequests() const;
  bool WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;
  bool WaitForStatusRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Called on the reader thread for each frame, after it is recorded.
  void SetFrameObserver(std::function<void(const ReceivedFrame&)> observer);

 private:
  void ReadLoop();
  void Take(char byte);
  void OnFrame(ReceivedFrame frame);
  void AnswerStatus(char request);
  std::string RatesAnswer() const;
  void StopReader();
  void WriteToClient(std::string_view bytes);

  std::string link_path_;
  std::string device_path_;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Behaviour behaviour_ = Behaviour::kReady;
  std::string default_dle_{"\x70"};
  std::string default_enq_{"\x61"};
  std::deque<std::string> dle_script_;
  std::deque<std::string> enq_script_;
  std::vector<double> rates_{23, 8, 5, 0, 0, 0, 0};
  std::vector<ReceivedFrame> frames_;
  std::string status_requests_;
  std::function<void(const ReceivedFrame&)> observer_;

  std::mutex write_mutex_;
  // Reader thread only.
  bool in_frame_ = false;
  std::string frame_content_;
};

}  // namespace simulator
