#pragma once

#include <functional>
#include <string>

#include "platform/clock/clock.h"
#include "platform/firebird/database.h"
#include "server/print_jobs.h"
#include "server/settings.h"
#include "server/start_up.h"

namespace intake {

// What the connection threads of the TCP request intake use. Everything is borrowed and must
// outlive the intake's threads; every member is used from connection threads, several at a time.
struct IntakeServices {
  const server::Settings& settings;  // TerminalId; written only before the server opens
  server::SharedCounters& counters;  // ClientThreadCount: the requests in service
  // Adds a line to the log view when logging is on (server::Log::Line); callable from any thread,
  // returns without waiting for the main thread.
  std::function<void(const std::string&)> logLine;
  // Adds a line whatever the logging setting says and saves it to the log file at once
  // (server::Log::Urgent), for a request that is lost; callable from any thread, returns without
  // waiting for the main thread.
  std::function<void(const std::string&)> logUrgent;
  platform::Clock& clock;  // the date of "*** BEGIN " and the 20 ms pauses; thread-safe
  // The fiscal receipt, run on the connection thread; its database work must reach the main
  // connection through the main thread.
  server::PrintJobs& jobs;
  // The database name and parameters of the main connection POS1, which stay as start-up made
  // them. Called once by Tserwerfiskf::Open, on the opening thread, before the server listens:
  // the requests use that copy, so none waits for the main thread to read them.
  std::function<platform::db::ConnectionParams()> mainConnectionParams;
  // Makes the request's own connection (not yet connected), on the connection thread.
  server::DatabaseFactory openDatabase;
  // Says the error that ended a request's receipt, as the poll says its errors: the standard error
  // box (standard error without a display). Callable from any thread; returns without waiting for
  // the box to be closed, so the request's connection and slot are freed at once.
  std::function<void(const std::string&)> sayError = {};
};

}  // namespace intake
