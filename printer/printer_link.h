#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/clock/clock.h"
#include "platform/desktop/message_boxes.h"
#include "platform/serial/serial_port.h"
#include "printer/frame.h"

namespace printer {

// Shown in the status window after the program's version.
inline constexpr const char* PrinterCaption = "POSNET";

// Shown once for every frame whose write fails: "Błąd zapisu do portu COM." in Windows-1250.
inline constexpr const char* kComWriteError =
    "B\xB3\xB9"
    "d zapisu do portu COM.";

// A failure of the printer that ends the job (no answer to a query, an unreadable answer).
class PrinterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The link's port state: the open port and the 256-byte buffer of frames and status answers.
// Commands go one way; the only reads are the status reads and the rate query's answer.
// Not thread-safe: only the holder of the print-busy flag uses it. The port, clock and message
// boxes are borrowed and must outlive the link; the port is closed when the link is destroyed.
class PrinterLink {
 public:
  PrinterLink(platform::SerialPort& port, platform::Clock& clock,
              platform::MessageBoxes& message_boxes);
  ~PrinterLink();
  PrinterLink(const PrinterLink&) = delete;
  PrinterLink& operator=(const PrinterLink&) = delete;

  // Opens COM<port_no> and tells whether the port is open. Missing or held: false, no message.
  bool ConnectPrinter(std::uint8_t port_no);
  // Opens the device of COM<port_no> (platform::ComDevicePath); a port still open is closed first.
  bool OpenComPort(std::uint8_t port_no);
  // Closes the open port; does nothing when none is open.
  void CloseComPort();
  bool IsOpen() const { return port_.IsOpen(); }

  // Frames the body and writes it. A failed write shows kComWriteError and returns; the caller
  // goes on, and FailedFrameWrites counts it. A body longer than kMaxBodyLength is refused with
  // std::length_error: it can only come from a fault of the caller, and a cut fiscal command would
  // print something else.
  void SendFrame(const TCommandText& body);
  // How many frames could not be written since the link was made. A job compares the count before
  // and after its commands to learn whether the printer can have got them all: a receipt with a
  // lost frame must not count as printed.
  std::uint64_t FailedFrameWrites() const { return failedFrameWrites_; }

  // Writes DLE (ENQ) and gives back the printer's status byte: the last non-zero byte among the
  // first 51 received, 255 when none came within 1000 steps of 10 ms. Once the clock's pauses are
  // interrupted (a stop that ends the running job at once) a read gives 255 at once, as from a
  // silent printer, and one not yet begun writes no request.
  std::uint8_t ReadDleStatus();
  std::uint8_t ReadEnqStatus();

  // For the command routines that pause between frames and read answers.
  platform::Clock& clock() { return clock_; }
  // Whether the clock's pauses are interrupted: a routine that waits for an answer gives up, and
  // one that sends a receipt sends no further frame of it.
  bool Interrupted() const { return clock_.Interrupted(); }
  platform::SerialPort& port() { return port_; }

 private:
  std::uint8_t ReadStatus(char request);
  std::uint8_t StatusFromBuffer() const;

  platform::SerialPort& port_;
  platform::Clock& clock_;
  platform::MessageBoxes& message_boxes_;
  std::array<std::uint8_t, 256> io_buffer_{};
  std::uint64_t failedFrameWrites_ = 0;
};

}  // namespace printer
