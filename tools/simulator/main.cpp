// printer-simulator: a fiscal printer on a pseudo-terminal for a shell, a test or the README.
//
//   printer-simulator --dir DIR --port N [--rates 23,8,5,0,0,0,0] [--dle 70[,71...]]
//                     [--enq 61[,60...]] [--silent | --junk] [--record FILE]
//
// Links DIR/COM<N> to a new pseudo-terminal (point FISKALNA_COM_DIR at DIR), prints one line
// "COM<N> -> /dev/pts/<k>" when it is ready, and runs until SIGINT or SIGTERM. --dle and --enq
// give the answers to successive requests in hexadecimal; the last one repeats. --record appends
// one line per frame received: the body's bytes in hexadecimal, a blank, and "ok" or "bad" for
// its check text.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tools/simulator/printer_simulator.h"

namespace {

const char* const kUsage =
    "usage: printer-simulator --dir DIR --port N [--rates 23,8,5,0,0,0,0] [--dle 70[,71...]]\n"
    "                         [--enq 61[,60...]] [--silent | --junk] [--record FILE]\n";

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, ',');) parts.push_back(part);
  return parts;
}

std::vector<std::string> HexAnswers(const std::string& text) {
  std::vector<std::string> answers;
  for (const auto& part : SplitCommas(text)) {
    answers.emplace_back(1, static_cast<char>(std::stoul(part, nullptr, 16) & 0xFF));
  }
  if (answers.empty()) throw std::invalid_argument("no answer bytes");
  return answers;
}

std::string HexLine(const simulator::ReceivedFrame& frame) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line;
  for (unsigned char c : frame.body) {
    line += kHex[c >> 4];
    line += kHex[c & 0xF];
  }
  return line + (frame.check_ok ? " ok" : " bad");
}

void Script(const std::vector<std::string>& answers,
            void (simulator::PrinterSimulator::*queue)(std::string),
            void (simulator::PrinterSimulator::*set_default)(std::string),
            simulator::PrinterSimulator& printer) {
  for (std::size_t i = 0; i + 1 < answers.size(); ++i) (printer.*queue)(answers[i]);
  (printer.*set_default)(answers.back());
}

int Run(const std::map<std::string, std::string>& options) {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);  // before the reader thread starts

  simulator::PrinterSimulator printer(options.at("--dir"), std::stoi(options.at("--port")));
  if (options.count("--rates")) {
    std::vector<double> rates;
    for (const auto& part : SplitCommas(options.at("--rates"))) rates.push_back(std::stod(part));
    printer.SetRates(rates);
  }
  using P = simulator::PrinterSimulator;
  if (options.count("--dle")) {
    Script(HexAnswers(options.at("--dle")), &P::QueueDleAnswer, &P::SetDefaultDleAnswer, printer);
  }
  if (options.count("--enq")) {
    Script(HexAnswers(options.at("--enq")), &P::QueueEnqAnswer, &P::SetDefaultEnqAnswer, printer);
  }
  if (options.count("--silent")) printer.SetBehaviour(simulator::Behaviour::kSilent);
  if (options.count("--junk")) printer.SetBehaviour(simulator::Behaviour::kJunk);

  std::ofstream record;
  std::mutex record_mutex;
  if (options.count("--record")) {
    record.open(options.at("--record"), std::ios::app);
    if (!record) throw std::runtime_error("cannot open " + options.at("--record"));
    printer.SetFrameObserver([&](const simulator::ReceivedFrame& frame) {
      std::lock_guard lock(record_mutex);
      record << HexLine(frame) << std::endl;
    });
  }

  std::cout << "COM" << options.at("--port") << " -> " << printer.DevicePath() << std::endl;
  int signal = 0;
  sigwait(&stop_signals, &signal);
  printer.SetFrameObserver(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--silent" || arg == "--junk") {
      options[arg] = "";
    } else if (i + 1 < argc && arg.rfind("--", 0) == 0) {
      options[arg] = argv[++i];
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  const char* const known[] = {"--dir", "--port",   "--rates", "--dle",
                               "--enq", "--silent", "--junk",  "--record"};
  bool all_known = std::all_of(options.begin(), options.end(), [&](const auto& option) {
    return std::find(std::begin(known), std::end(known), option.first) != std::end(known);
  });
  if (!all_known || !options.count("--dir") || !options.count("--port")) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    return Run(options);
  } catch (const std::exception& error) {
    std::cerr << "printer-simulator: " << error.what() << "\n";
    return 1;
  }
}
