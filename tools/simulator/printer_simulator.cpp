/*
 * Runs a simulated fiscal printer on a pseudo-terminal. The constructor opens the master side,
 * keeps its own raw slave handle, links the device and starts the reader thread last. The reader
 * hands each byte to Take, which either collects a frame for OnFrame or answers a status byte
 * through AnswerStatus. All state that setters, getters and waiters share sits under mutex_, and
 * changed_ wakes the waiters. Writes go through write_mutex_ so that HangUp cannot close the
 * master while a write is under way.
 */
#include "tools/simulator/printer_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace simulator {
namespace {

// Bounds how long the reader takes to notice stop_, and how long it pauses after a failed read.
constexpr int kPollMs = 20;

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error("printer simulator: " + what + ": " + std::strerror(errno));
}

// Fixed notation with two decimals, so 23 gives "23.00" and 0 gives "0.00".
std::string RateText(double rate) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

}  // namespace

PrinterSimulator::PrinterSimulator(const std::string& dir, int port_no)
    : link_path_(dir + "/COM" + std::to_string(port_no)) {
  // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
  master_fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_fd_ < 0) throw SystemError("posix_openpt");
  char name[128];
  if (::grantpt(master_fd_) != 0 || ::unlockpt(master_fd_) != 0 ||
      ::ptsname_r(master_fd_, name, sizeof name) != 0) {
    ::close(master_fd_);
    throw SystemError("pseudo-terminal");
  }
  device_path_ = name;
  // Our own slave handle keeps the terminal alive while the client closes and reopens it. Raw,
  // so that nothing the client writes is echoed back or altered.
  slave_fd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (slave_fd_ < 0 || ::tcgetattr(slave_fd_, &tio) != 0) {
    ::close(master_fd_);
    if (slave_fd_ >= 0) ::close(slave_fd_);
    throw SystemError("slave " + device_path_);
  }
  ::cfmakeraw(&tio);
  ::tcsetattr(slave_fd_, TCSANOW, &tio);

  // Only a symbolic link is removed. Any other file at that path makes symlink fail, and the
  // constructor throws.
  std::error_code ignored;
  if (std::filesystem::is_symlink(link_path_, ignored))
    std::filesystem::remove(link_path_, ignored);
  if (::symlink(name, link_path_.c_str()) != 0) {
    ::close(slave_fd_);
    ::close(master_fd_);
    throw SystemError("link " + link_path_);
  }
  // The thread is started last, so every earlier throw leaves no running thread that would need
  // joining.
  reader_ = std::thread([this] { ReadLoop(); });
}

PrinterSimulator::~PrinterSimulator() {
  StopReader();
  std::error_code ignored;
  // The link is removed only while it still points at this device, so a newer simulator's link of
  // the same name stays.
  if (std::filesystem::read_symlink(link_path_, ignored) == device_path_) {
    std::filesystem::remove(link_path_, ignored);
  }
  // The master is already -1 after HangUp.
  if (master_fd_ >= 0) ::close(master_fd_);
  ::close(slave_fd_);
}

void PrinterSimulator::StopReader() {
  stop_ = true;
  if (reader_.joinable()) reader_.join();
}

void PrinterSimulator::HangUp() {
  StopReader();
  // Taking the write lock waits out any write in progress before the descriptor is closed.
  std::lock_guard lock(write_mutex_);
  if (master_fd_ >= 0) ::close(master_fd_);
  master_fd_ = -1;
}

void PrinterSimulator::ReadLoop() {
  char buffer[512];
  while (!stop_) {
    pollfd pfd{master_fd_, POLLIN, 0};
    // A timeout or a poll error goes back to the stop_ check, so the loop ends within about
    // kPollMs of StopReader.
    if (::poll(&pfd, 1, kPollMs) <= 0) continue;
    ssize_t n = ::read(master_fd_, buffer, sizeof buffer);
    if (n <= 0) {
      // EIO while no slave handle is open; ours is, so this is only a pause.
      if (n < 0 && errno != EINTR && errno != EAGAIN) ::usleep(kPollMs * 1000);
      continue;
    }
    // Take runs only on this thread, so in_frame_ and frame_content_ need no lock.
    for (ssize_t i = 0; i < n; ++i) Take(buffer[i]);
  }
}

void PrinterSimulator::Take(char byte) {
  // An STX inside a frame restarts it: STX "ab" STX "cd" ETX yields the content "cd".
  if (byte == printer::kStx) {
    in_frame_ = true;
    frame_content_.clear();
  } else if (in_frame_ && byte == printer::kEtx) {
    in_frame_ = false;
    OnFrame(printer::ParseFrameContent(frame_content_));
  } else if (in_frame_) {
    frame_content_ += byte;
  } else if (byte == printer::kDle || byte == printer::kEnq) {
    AnswerStatus(byte);
  }
}

void PrinterSimulator::OnFrame(ReceivedFrame frame) {
  // The observer is copied under the lock and called after the lock is released, so an observer
  // may call Frames or other locking members without deadlock.
  std::function<void(const ReceivedFrame&)> observer;
  std::string answer;
  {
    std::lock_guard lock(mutex_);
    frames_.push_back(frame);
    observer = observer_;
    // A frame is answered only when its check passed and its body is exactly "vatget" TAB. Under
    // kSilent the answer stays empty and nothing is written.
    bool rate_query = frame.check_ok && frame.body == "vatget\t";
    if (rate_query && behaviour_ == Behaviour::kReady) answer = RatesAnswer();
    if (rate_query && behaviour_ == Behaviour::kJunk) answer = kJunkAnswer;
  }
  changed_.notify_all();
  if (observer) observer(frame);
  WriteToClient(answer);
}

void PrinterSimulator::AnswerStatus(char request) {
  std::string answer;
  {
    std::lock_guard lock(mutex_);
    status_requests_ += request;
    auto& script = request == printer::kDle ? dle_script_ : enq_script_;
    // Under kJunk and kSilent the script is not consumed, so queued answers wait for a later
    // kReady.
    if (behaviour_ == Behaviour::kJunk) {
      answer = kJunkAnswer;
    } else if (behaviour_ == Behaviour::kReady && !script.empty()) {
      answer = std::move(script.front());
      script.pop_front();
    } else if (behaviour_ == Behaviour::kReady) {
      answer = request == printer::kDle ? default_dle_ : default_enq_;
    }
  }
  changed_.notify_all();
  WriteToClient(answer);
}

std::string PrinterSimulator::RatesAnswer() const {
  std::string body = "vatget\t";
  for (std::size_t i = 0; i < 7; ++i) {
    // Missing rates count as 0, and rates beyond seven are dropped. With rates {23, 8}, the body
    // runs "va23.00", "vb8.00", "vc0.00" up to "vg0.00", each followed by TAB.
    double rate = i < rates_.size() ? rates_[i] : 0;
    body += std::string("v") + static_cast<char>('a' + i) + RateText(rate) + "\t";
  }
  return printer::BuildFrame(body);
}

void PrinterSimulator::WriteToClient(std::string_view bytes) {
  std::lock_guard lock(write_mutex_);
  // Loops over partial writes. It stops without a report on an error, on a zero-byte write, or
  // once HangUp has closed the master.
  while (!bytes.empty() && master_fd_ >= 0) {
    ssize_t n = ::write(master_fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PrinterSimulator::Send(std::string_view bytes) {
  WriteToClient(bytes);
}

void PrinterSimulator::SetBehaviour(Behaviour behaviour) {
  std::lock_guard lock(mutex_);
  behaviour_ = behaviour;
}

void PrinterSimulator::SetDefaultDleAnswer(std::string bytes) {
  std::lock_guard lock(mutex_);
  default_dle_ = std::move(bytes);
}

void PrinterSimulator::SetDefaultEnqAnswer(std::string bytes) {
  std::lock_guard lock(mutex_);
  default_enq_ = std::move(bytes);
}

void PrinterSimulator::QueueDleAnswer(std::string bytes) {
  std::lock_guard lock(mutex_);
  dle_script_.push_back(std::move(bytes));
}

void PrinterSimulator::QueueEnqAnswer(std::string bytes) {
  std::lock_guard lock(mutex_);
  enq_script_.push_back(std::move(bytes));
}

void PrinterSimulator::SetRates(std::vector<double> rates) {
  std::lock_guard lock(mutex_);
  rates_ = std::move(rates);
}

void PrinterSimulator::SetFrameObserver(std::function<void(const ReceivedFrame&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<ReceivedFrame> PrinterSimulator::Frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::string PrinterSimulator::StatusRequests() const {
  std::lock_guard lock(mutex_);
  return status_requests_;
}

// Counts every frame since construction, because frames_ is never cleared. It returns at once if
// the count is already reached.
bool PrinterSimulator::WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

bool PrinterSimulator::WaitForStatusRequests(std::size_t count,
                                             std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return status_requests_.size() >= count; });
}

}  // namespace simulator
