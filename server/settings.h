#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace server {

// The settings that start-up reads once from the command line and the INI file. They are written
// only during start-up, before any timer tick or connection thread exists, and read without a lock
// afterwards.
struct Settings {
  std::string IniFileName;
  std::string TerminalId;         // [terminal] trm_id, text holding an integer
  std::int32_t CommandDelay = 0;  // [fiskalna] timeout, milliseconds
  bool RetryPrint = false;        // [fiskalna] ponowienie
  bool LogEnabled = false;        // [fiskalna] logowanie
  bool MergeItems = false;        // [fiskalna] scalanie
  bool MergeByVat = false;        // [fiskalna] scalanie_vat
  int RoundingThreshold = 5;      // [fiskalna] type: 4 or 5
  std::string databaseKind;       // [general] serwerSQL
  std::string databaseHost;       // [general] serwerPos
  std::string databasePath;       // [general] databasePos
  std::string listenAddress;      // [fiskalna] ip_host; empty means every interface
};

// The values shared between the main thread and the other threads, each read and written
// atomically: the print-busy guard, the count of requests in service, and whether the program has
// been asked to stop (from then on the poll starts no job).
struct SharedCounters {
  std::atomic<int> PrintBusy{0};
  std::atomic<int> ClientThreadCount{0};
  std::atomic<bool> stopRequested{false};
};

}  // namespace server
