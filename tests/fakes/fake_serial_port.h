#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/serial/serial_port.h"

namespace fakes {

// A serial port in memory for unit tests. Tests set the controls, put bytes into `input` (all of
// it counts as waiting) and read what was written from `writes`. Not thread-safe.
class FakeSerialPort final : public platform::SerialPort {
 public:
  bool Open(const std::string& device_path) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  bool Write(std::string_view bytes) override;
  std::size_t WaitingInputBytes() override;
  bool Read(std::size_t max_bytes, std::string& bytes) override;

  // Controls.
  bool open_succeeds = true;
  bool write_succeeds = true;
  int failing_reads = 0;         // this many Read calls fail before reads succeed
  int queries_before_input = 0;  // input shows only after this many WaitingInputBytes calls
  std::string input;             // bytes waiting to be read
  std::function<void(const std::string&)> on_write;  // e.g. to queue an answer

  // Records.
  std::vector<std::string> opened_paths;
  std::vector<std::string> writes;  // every write call, failed ones included
  int queue_queries = 0;
  int read_calls = 0;
  int closes = 0;

 private:
  bool open_ = false;
};

}  // namespace fakes
