#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial/serial_port.h"

namespace platform {
namespace {

// 9600 baud, 8 data bits, no parity, 1 stop bit, raw, no flow control; reads return at once with
// what is waiting (VMIN = VTIME = 0).
bool ApplySettings(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

class TtySerialPort final : public SerialPort {
 public:
  ~TtySerialPort() override { Close(); }

  bool Open(const std::string& device_path) override {
    Close();
    // O_NONBLOCK only for the open itself, so that a missing carrier cannot block it.
    int fd = ::open(device_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    ::ioctl(fd, TIOCEXCL);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // As on the original platform, settings that cannot be applied do not fail the open.
    ApplySettings(fd);
    fd_ = fd;
    return true;
  }

  void Close() override {
    if (fd_ < 0) return;
    // Clear the exclusive mode: it belongs to the tty, not to this handle, and would otherwise
    // outlive the close while someone else keeps the tty open.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // also releases the lock
    fd_ = -1;
  }

  bool IsOpen() const override { return fd_ >= 0; }

  bool Write(std::string_view bytes) override {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  std::size_t WaitingInputBytes() override {
    int count = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::size_t>(count);
  }

  bool Read(std::size_t max_bytes, std::string& bytes) override {
    bytes.clear();
    if (fd_ < 0) return false;
    bytes.resize(max_bytes);
    ssize_t n;
    do {
      n = ::read(fd_, bytes.data(), max_bytes);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      bytes.clear();
      return false;
    }
    bytes.resize(static_cast<std::size_t>(n));
    return true;
  }

 private:
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<SerialPort> MakeTtySerialPort() {
  return std::make_unique<TtySerialPort>();
}

}  // namespace platform
