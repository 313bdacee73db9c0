/*
 * Behaves as open_succeeds, write_succeeds, input, queries_before_input and failing_reads direct,
 * and counts or records each call.
 */
#include "tests/fakes/fake_serial_port.h"

#include <algorithm>

namespace fakes {

bool FakeSerialPort::Open(const std::string& device_path) {
  // Reopening closes first, and the close is counted only when the port was open.
  Close();
  opened_paths.push_back(device_path);
  open_ = open_succeeds;
  return open_;
}

void FakeSerialPort::Close() {
  if (!open_) return;
  open_ = false;
  ++closes;
}

bool FakeSerialPort::Write(std::string_view bytes) {
  // Recorded even when the write fails.
  writes.emplace_back(bytes);
  if (!open_ || !write_succeeds) return false;
  if (on_write) on_write(writes.back());
  return true;
}

std::size_t FakeSerialPort::WaitingInputBytes() {
  ++queue_queries;
  // With queries_before_input at 2, the third query is the first to see the input.
  if (!open_ || queue_queries <= queries_before_input) return 0;
  return input.size();
}

bool FakeSerialPort::Read(std::size_t max_bytes, std::string& bytes) {
  ++read_calls;
  bytes.clear();
  if (!open_) return false;
  if (failing_reads > 0) {
    --failing_reads;
    return false;
  }
  std::size_t n = std::min(max_bytes, input.size());
  bytes = input.substr(0, n);
  input.erase(0, n);
  return true;
}

}  // namespace fakes
