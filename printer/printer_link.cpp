/*
 * Carries the printer's serial traffic. SendFrame checks the body's length, frames it with
 * BuildFrame, keeps a copy in the shared 256-byte buffer and writes it. The status reads write a
 * one-byte request, poll the port in 10 ms steps, and take their answer from that same buffer.
 */
#include "printer/printer_link.h"

#include <algorithm>

namespace printer {
namespace {

constexpr int kStepMs = 10;
constexpr int kMaxSteps = 1000;
constexpr std::size_t kStatusBytesLookedAt = 51;

}  // namespace

PrinterLink::PrinterLink(platform::SerialPort& port, platform::Clock& clock,
                         platform::MessageBoxes& message_boxes)
    : port_(port), clock_(clock), message_boxes_(message_boxes) {}

PrinterLink::~PrinterLink() {
  CloseComPort();
}

bool PrinterLink::ConnectPrinter(std::uint8_t port_no) {
  OpenComPort(port_no);
  return port_.IsOpen();
}

bool PrinterLink::OpenComPort(std::uint8_t port_no) {
  return port_.Open(platform::ComDevicePath(port_no));
}

void PrinterLink::CloseComPort() {
  port_.Close();
}

void PrinterLink::SendFrame(const TCommandText& body) {
  std::string_view text = BodyOf(body);
  if (text.size() > kMaxBodyLength) {
    throw std::length_error("printer command body longer than 248 characters");
  }
  // Clearing first means no byte of a longer earlier frame or answer is left after this frame's
  // copy.
  io_buffer_.fill(0);
  std::string frame = BuildFrame(text);
  std::copy(frame.begin(), frame.end(), io_buffer_.begin());
  if (port_.Write(frame)) return;
  ++failedFrameWrites_;
  message_boxes_.ShowMessage(kComWriteError);
}

std::uint8_t PrinterLink::ReadDleStatus() {
  return ReadStatus(kDle);
}
std::uint8_t PrinterLink::ReadEnqStatus() {
  return ReadStatus(kEnq);
}

std::uint8_t PrinterLink::ReadStatus(char request) {
  if (Interrupted()) return 255;
  io_buffer_.fill(0);
  port_.Write(std::string_view(&request, 1));  // a failed request is noticed by the silence
  io_buffer_.fill(0);

  std::size_t waiting = 0;
  // The loop stops at the first step that sees waiting bytes, so the wait lasts at most about 10
  // s.
  for (int step = 0; step < kMaxSteps && waiting == 0; ++step) {
    clock_.Sleep(kStepMs);
    if (Interrupted()) return 255;
    waiting = port_.WaitingInputBytes();
  }
  if (waiting == 0) return 255;

  // Bytes beyond the buffer stay queued for the next status read.
  std::size_t wanted = std::min(waiting, io_buffer_.size());
  // A failed Read is tried again on each step; if every try fails, the buffer stays zeroed and the
  // result is 255.
  for (int step = 0; step < kMaxSteps; ++step) {
    clock_.Sleep(kStepMs);
    if (Interrupted()) return 255;
    std::string bytes;
    if (port_.Read(wanted, bytes)) {
      std::copy_n(bytes.begin(), std::min(bytes.size(), io_buffer_.size()), io_buffer_.begin());
      break;
    }
  }
  return StatusFromBuffer();
}

std::uint8_t PrinterLink::StatusFromBuffer() const {
  // Counts down from index 50, so the answer bytes 20h 41h give 41h, and an all-zero buffer gives
  // 255.
  for (std::size_t i = kStatusBytesLookedAt; i-- > 0;) {
    if (io_buffer_[i] != 0) return io_buffer_[i];
  }
  return 255;
}

}  // namespace printer
