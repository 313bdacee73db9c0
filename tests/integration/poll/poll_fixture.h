/*
 * Builds the poll of terminal 2 over a fresh schema-only test database. Its clock, message boxes
 * and print jobs are fakes, and every line it logs is kept in log. Tests insert job rows, call
 * TdrukTimer and then inspect jobs, boxes and log.
 */
#pragma once

#include <string>
#include <vector>

#include "server/poll.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/recording_print_jobs.h"
#include "tests/support/test_database.h"

namespace polltest {

// The poll of terminal 2 on a fresh sample database of the test server, with recorded jobs.
class PollOnServer {
 public:
  PollOnServer() {
    state.settings.TerminalId = "2";
    state.POS1 = platform::db::NewFirebirdDatabase(database.Params());
    state.POS1->Connect();
  }

  // The text is pasted as it is after the eight column names, so each string must give eight SQL
  // literals in that order.
  void Insert(const std::string& values) {
    database.Execute(
        "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, kolejka, "
        "data_od, data_do) values (" +
        values + ")");
  }

  testsupport::TestDatabase database{testsupport::TestDatabase::Contents::kSchemaOnly};
  server::ProgramState state;
  server::PlainStatusWindow window;
  fakes::FakeMessageBoxes boxes;
  fakes::FakeClock clock;
  fakes::RecordingPrintJobs jobs;
  std::vector<std::string> log;
  // Declared last, so every member it holds by reference is built before it and destroyed after
  // it.
  server::Poll poll{state, {window, boxes, clock, jobs, [this](const std::string& line) {
                              log.push_back(line);
                            }}};
};

}  // namespace polltest
