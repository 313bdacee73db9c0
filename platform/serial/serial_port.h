#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// One serial port that can be opened, used and closed again any number of times. Bytes are
// carried in std::string. Not thread-safe: one user at a time (the printer link is used only by
// the holder of the print-busy flag). The object owns its device handle and closes it when
// destroyed.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the device exclusively; closes a port that is still open first. False when the device
  // is missing, held by another user or cannot be opened; nothing is shown.
  virtual bool Open(const std::string& device_path) = 0;
  // Closes the port; does nothing when none is open.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Writes all bytes, blocking until they are handed to the driver. False on any failure, or when
  // the port is not open.
  virtual bool Write(std::string_view bytes) = 0;
  // The count of received bytes waiting to be read; 0 when none, on failure or when not open.
  virtual std::size_t WaitingInputBytes() = 0;
  // Reads up to max_bytes of the bytes already waiting, without waiting for more. False on
  // failure or when not open.
  virtual bool Read(std::size_t max_bytes, std::string& bytes) = 0;
};

// The real port on the kernel's tty driver: 9600 baud, 8N1, raw, no flow control, no time-outs;
// exclusive by TIOCEXCL and flock(LOCK_EX | LOCK_NB) (root ignores TIOCEXCL, not the lock).
std::unique_ptr<SerialPort> MakeTtySerialPort();

// The device of COM port n: $FISKALNA_COM_DIR/COM<n> when that variable is set and not empty,
// else /dev/ttyS<n-1>.
std::string ComDevicePath(std::uint8_t port_no);

}  // namespace platform
