// Figures of the printer link against the simulator on a pseudo-terminal:
//  1. time from a status byte reaching the pseudo-terminal to the status read returning
//     (median and worst over 200 reads);
//  2. the link's own time per receipt line, without its fixed 10 ms pause.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "printer/printer_link.h"
#include "printer/receipt_commands.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps real time for Now but makes Sleep do nothing, so the link's fixed 10 ms pause between
// receipt lines costs nothing and only the link's own work is timed.
class NoPauseClock final : public platform::Clock {
 public:
  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }
  void Sleep(int) override {}
};

// Writes any message or error the link raises to stderr, so it shows in the bench output and never
// waits for a click.
class PrintingBoxes final : public platform::MessageBoxes {
 public:
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Each read starts on another thread, and the byte is sent only once the simulator has seen that
// read's status request. The latency is from the send to the read's return.
void StatusReadLatency(simulator::PrinterSimulator& printer, printer::PrinterLink& link) {
  constexpr int kReads = 200;
  std::mt19937 random(42);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  std::vector<double> latencies;
  for (int i = 0; i < kReads; ++i) {
    printer.QueueDleAnswer("");  // the byte is sent below, at a moment of our choosing
    auto read = std::async(std::launch::async, [&] {
      link.ReadDleStatus();
      return Clock::now();
    });
    // After i reads the simulator has seen i requests, so i + 1 means this read's request has
    // arrived and the link is already waiting.
    printer.WaitForStatusRequests(static_cast<std::size_t>(i) + 1, std::chrono::seconds(5));
    // A delay of 0 to 20 ms drawn from a fixed seed varies when the byte arrives, and every run
    // uses the same sequence.
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    auto sent = Clock::now();
    printer.Send("\x70");
    latencies.push_back(Ms(read.get() - sent));
  }
  std::sort(latencies.begin(), latencies.end());
  // Of 200 sorted reads, index 100 is taken as the median.
  std::printf(
      "status read, byte on the pseudo-terminal to result (%d reads): median %.2f ms, "
      "worst %.2f ms, best %.2f ms\n",
      kReads, latencies[kReads / 2], latencies.back(), latencies.front());
}

void ReceiptLineCost(simulator::PrinterSimulator& printer, printer::PrinterLink& link) {
  constexpr int kLines = 2000;
  auto start = Clock::now();
  for (int i = 0; i < kLines; ++i) {
    printer::SendReceiptLine(link, "Zupa pomidorowa \xBFurek", "1.5", 'A', 1250);
  }
  // Taken before waiting for the frames, so the simulator's intake is not counted; for example, 20
  // ms over 2000 lines prints 10.0 us per line.
  auto elapsed = Clock::now() - start;
  printer.WaitForFrames(kLines, std::chrono::seconds(30));
  std::printf(
      "receipt line, link's own time without the 10 ms pause (%d lines): %.1f us per line\n",
      kLines, Ms(elapsed) * 1000 / kLines);
}

}  // namespace

int main() {
  char dir_template[] = "/tmp/fiskalna-bench-XXXXXX";
  std::string dir = ::mkdtemp(dir_template);
  ::setenv("FISKALNA_COM_DIR", dir.c_str(), 1);
  {
    simulator::PrinterSimulator printer(dir, 1);
    PrintingBoxes boxes;
    auto port = platform::MakeTtySerialPort();
    printer::PrinterLink timed_link(*port, platform::SystemClock(), boxes);
    if (!timed_link.ConnectPrinter(1)) return 1;
    StatusReadLatency(printer, timed_link);
    // Closed so the second link can open the same port again for printer 1.
    timed_link.CloseComPort();

    NoPauseClock no_pause;
    printer::PrinterLink fast_link(*port, no_pause, boxes);
    if (!fast_link.ConnectPrinter(1)) return 1;
    ReceiptLineCost(printer, fast_link);
  }
  // The inner block has ended, so the simulator and both links are gone before their directory is
  // removed.
  std::filesystem::remove_all(dir);
  return 0;
}
