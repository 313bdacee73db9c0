// The TCP request intake over loopback TCP, with fake jobs, database and clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "intake/request_store.h"
#include "intake/serwerfisk.h"
#include "platform/desktop/main_thread.h"
#include "platform/firebird/main_thread_database.h"
#include "server/date_time_text.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_database.h"
#include "tests/intake/intake_fakes.h"
#include "tests/intake/test_client.h"

namespace intake {
namespace {

using intaketest::TestClient;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char* const kInsert = "insert into paragony";

// An intake on an ephemeral loopback port of terminal "2". Every request's own connection is a
// fake database of its own, kept here after the request has freed its handle.
class IntakeTest : public ::testing::Test {
 protected:
  void Open(std::chrono::milliseconds readTimeout = std::chrono::seconds(20)) {
    settings.TerminalId = "2";
    server_ = std::make_unique<Tserwerfiskf>(
        IntakeServices{
            settings, counters, [this](const std::string& line) { log.Add(line); }, clock, jobs,
            [] { return kPos1Params; },
            [this](platform::db::ConnectionParams params) { return NewDatabase(params); }},
        0, readTimeout);
    server_->Open("127.0.0.1");
    ASSERT_TRUE(server_->Listening());
  }
  void TearDown() override {
    if (server_) server_->Close();
    EXPECT_EQ(counters.ClientThreadCount.load(), 0);
  }

  std::uint16_t Port() const { return server_->BoundPort(); }
  // Stops the server; every request has ended when it returns.
  void Close() { server_->Close(); }

  // The whole answer of one connection that sends `pieces` one after another.
  std::string Exchange(const std::vector<std::string>& pieces, bool closeSending = false) {
    TestClient client(Port());
    EXPECT_TRUE(client.Connected());
    for (const auto& piece : pieces) client.Send(piece);
    if (closeSending) client.CloseSending();
    bool closed = false;
    auto answer = client.ReadToEnd(closed);
    EXPECT_TRUE(closed) << "the server kept the connection open";
    return answer;
  }

  std::vector<fakes::FakeDatabase*> Databases() {
    const std::lock_guard lock(databasesMutex_);
    std::vector<fakes::FakeDatabase*> all;
    for (auto& database : databases_) all.push_back(database.get());
    return all;
  }

  static inline const platform::db::ConnectionParams kPos1Params{
      "db-host:/data/pos.fdb", {"lc_ctype=WIN1250", "user_name=SYSDBA", "password=x"}};

  server::Settings settings;
  server::SharedCounters counters;
  fakes::FakeClock clock;
  intaketest::LineRecorder log;
  intaketest::HeldPrintJobs jobs;
  std::function<void(fakes::FakeDatabase&)> prepareDatabase = [](fakes::FakeDatabase&) {};

 private:
  std::unique_ptr<platform::db::Database> NewDatabase(platform::db::ConnectionParams params) {
    const std::lock_guard lock(databasesMutex_);
    auto& database = *databases_.emplace_back(std::make_unique<fakes::FakeDatabase>(params));
    prepareDatabase(database);
    // A handle the request owns and frees, over the fake that the test keeps.
    return std::make_unique<platform::db::MainThreadDatabase>(
        direct_, [&database]() -> platform::db::Database& { return database; });
  }

  platform::DirectMainThread direct_;
  std::mutex databasesMutex_;
  std::vector<std::unique_ptr<fakes::FakeDatabase>> databases_;
  std::unique_ptr<Tserwerfiskf> server_;
};

TEST_F(IntakeTest, AnswersInitExactlyAndGivesUpEverythingElseThatIsNoRequest) {
  Open();
  const struct {
    std::vector<std::string> pieces;
    bool closeSending;
    const char* answer;
  } cases[] = {
      {{"init\r\n"}, false, "init ok\r\n"},
      {{"\r\n\r\ninit\r\n"}, false, "init ok\r\n"},
      {{"\r\n", "\r", "\n", "in", "i", "t\r", "\n"}, false, "init ok\r\n"},
      {{"init\r\nPOSNET#1#1\r\n"}, false, "init ok\r\n"},  // later lines are never read
      {{"init"}, true, "init ok\r\n"},                     // the peer's close ends the line
      {{}, true, ""},                                      // connected and closed at once
      {{"\r\n\r\n"}, true, ""},
      {{"Init\r\n"}, false, ""},
      {{"INIT\r\n"}, false, ""},
      {{"init \r\n"}, false, ""},
      {{std::string(2000, 'x')}, false, ""},               // no line end in sight: given up
      {{std::string(1021, 'x') + "#1#1\r\n"}, false, ""},  // 1025 bytes before its line end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Exchange(c.pieces, c.closeSending), c.answer) << ::testing::PrintToString(c.pieces);
  }
  Close();
  EXPECT_THAT(Databases(), IsEmpty());
  EXPECT_THAT(jobs.Started(), IsEmpty());
  // "Init", "INIT" and "init " are lines without fields: each is logged, nothing else.
  const std::string begin = "*** BEGIN " + server::DateTimeText(clock.Now());
  EXPECT_THAT(log.Lines(),
              ElementsAre(begin, "NIEPOPRAWNE ZLECENIE: Init", begin, "NIEPOPRAWNE ZLECENIE: INIT",
                          begin, "NIEPOPRAWNE ZLECENIE: init "));
}

TEST_F(IntakeTest, GivesUpAtTheThousandthEmptyRead) {
  Open();
  std::string empties;
  for (int i = 0; i < 998; ++i) empties += "\r\n";
  EXPECT_EQ(Exchange({empties + "init\r\n"}), "init ok\r\n");  // read 999 brings it
  EXPECT_EQ(Exchange({empties + "\r\ninit\r\n"}), "");         // read 1000 would
}

TEST_F(IntakeTest, PrintRequestIsAnsweredLoggedStoredAndThenPrinted) {
  std::vector<std::string> eventsAtStart;
  std::vector<int> pausesAtStart;
  jobs.onStart = [&] {
    eventsAtStart = Databases().at(0)->Events();
    pausesAtStart = clock.Sleeps();
  };
  Open();
  EXPECT_EQ(Exchange({"POSNET#1234#1\r\n"}), "odebrano\r\n");
  Close();

  EXPECT_THAT(log.Lines(), ElementsAre("*** BEGIN " + server::DateTimeText(clock.Now()), "1 - PRT",
                                       "1234 - ORD", "POSNET - DRK", "--- END"));
  ASSERT_EQ(Databases().size(), 1u);
  const auto& database = *Databases()[0];
  EXPECT_EQ(database.Params().databaseName, kPos1Params.databaseName);
  EXPECT_EQ(database.Params().params, kPos1Params.params);
  ASSERT_EQ(database.Statements().size(), 1u);
  const auto& insert = database.Statements()[0];
  EXPECT_EQ(insert.sql, kInsertJobRow);
  const fakes::BoundParams values = {{"orders_id", std::string("1234")},
                                     {"terminal_id", std::string("2")},
                                     {"poprawny", std::string("T")},
                                     {"fiskalna", std::string("POSNET")},
                                     {"port", std::string("1")}};
  EXPECT_EQ(insert.params, values);
  // Stored, committed and freed, then 20 ms, then the receipt with terminal 1 and queue order 0.
  EXPECT_THAT(eventsAtStart, ElementsAre("connect", "exec " + insert.sql, "commit", "disconnect"));
  EXPECT_THAT(pausesAtStart, ElementsAre(20));
  EXPECT_THAT(jobs.Started(), ElementsAre("T 1234 1 1 0 POSNET"));
}

template <typename T>
std::vector<T> Since(const std::vector<T>& all, std::size_t first) {
  return std::vector<T>(all.begin() + static_cast<long>(first), all.end());
}

TEST_F(IntakeTest, OutcomesOfPrintRequests) {
  const std::string failedInsert =
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) values (77, 2, "
      "\"T\", \"ELZAB\", 2#9)\r\n";
  const struct {
    const char* line;
    const char* insertError;       // nullptr: the insert works
    const char* connectError;      // nullptr: the connection is made
    std::vector<std::string> log;  // after "*** BEGIN "
    std::vector<std::string> started;
    std::vector<int> pauses;
  } cases[] = {
      {"EMAR#123456#10",
       nullptr,
       nullptr,
       {"10 - PRT", "123456 - ORD", "EMAR - DRK", "--- END"},
       {"T 123456 10 1 0 EMAR"},
       {20}},
      // Both attempts fail; the port is no whole number, so no receipt starts.
      {"ELZAB#77#2#9",
       "conversion error from string \"2#9\"",
       nullptr,
       {"2#9 - PRT", "77 - ORD", "ELZAB - DRK", "--- END", "NIEUDANE DODANIE: " + failedInsert,
        "Wyst\xB9pi\xB3 b\xB3\xB9"
        "d: ",
        "conversion error from string \"2#9\"", " ", "NIEUDANE DODANIE 2: " + failedInsert},
       {},
       {20, 20}},
      // Stored (the database took the text) but the order is no whole number: no receipt.
      {"POSNET#12a#1",
       nullptr,
       nullptr,
       {"1 - PRT", "12a - ORD", "POSNET - DRK", "--- END"},
       {},
       {20}},
      // The request's own connection fails: nothing stored, nothing printed, nothing more logged.
      {"posnet#5#1",
       nullptr,
       "unavailable database",
       {"1 - PRT", "5 - ORD", "posnet - DRK", "--- END"},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    prepareDatabase = [&c](fakes::FakeDatabase& database) {
      if (c.insertError) database.FailSql(kInsert, c.insertError);
      if (c.connectError) database.FailConnect(c.connectError);
    };
    const auto logBefore = log.Lines().size();
    const auto startedBefore = jobs.Started().size();
    const auto pausesBefore = clock.Sleeps().size();
    Open();
    EXPECT_EQ(Exchange({std::string(c.line) + "\r\n"}), "odebrano\r\n");
    Close();
    auto expectedLog = c.log;
    expectedLog.insert(expectedLog.begin(), "*** BEGIN " + server::DateTimeText(clock.Now()));
    EXPECT_EQ(Since(log.Lines(), logBefore), expectedLog);
    EXPECT_EQ(Since(jobs.Started(), startedBefore), c.started);
    EXPECT_EQ(Since(clock.Sleeps(), pausesBefore), c.pauses);
    const auto& events = Databases().back()->Events();
    const auto count = [&events](const std::string& event) {
      return std::count(events.begin(), events.end(), event);
    };
    EXPECT_EQ(count("exec " + std::string(kInsertJobRow)), c.connectError  ? 0
                                                           : c.insertError ? 2
                                                                           : 1);
    EXPECT_EQ(count("commit"), c.connectError || c.insertError ? 0 : 1);
    EXPECT_EQ(count("rollback"), c.insertError ? 1 : 0);
  }
}

TEST_F(IntakeTest, TerminalThatSendsNoLineIsClosedUnansweredAfterTheReadTimeOut) {
  Open(std::chrono::milliseconds(100));
  EXPECT_EQ(Exchange({}), "");
  EXPECT_EQ(Exchange({"\r\n", "POSNET#1#"}), "");  // a line that never ends
  Close();
  EXPECT_THAT(log.Lines(), IsEmpty());
  EXPECT_THAT(Databases(), IsEmpty());
}

TEST_F(IntakeTest, RequestsAreServedSideBySideAndCountedWhileInService) {
  jobs.Hold();
  Open();
  TestClient first(Port());
  first.Send("POSNET#1#1\r\n");
  EXPECT_EQ(first.Read(10), "odebrano\r\n");
  ASSERT_TRUE(jobs.WaitForStarted(1));
  EXPECT_EQ(counters.ClientThreadCount.load(), 1);
  // A second request while the first one prints: answered, stored and started too (the real
  // receipt then takes its busy exit and leaves the row to the poll).
  TestClient second(Port());
  second.Send("POSNET#2#1\r\n");
  EXPECT_EQ(second.Read(10), "odebrano\r\n");
  ASSERT_TRUE(jobs.WaitForStarted(2));
  EXPECT_EQ(counters.ClientThreadCount.load(), 2);
  jobs.Release();
  bool closed = false;
  EXPECT_EQ(first.ReadToEnd(closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(second.ReadToEnd(closed), "");
  EXPECT_TRUE(closed);
  Close();
  EXPECT_THAT(jobs.Started(), ElementsAre("T 1 1 1 0 POSNET", "T 2 1 1 0 POSNET"));
  ASSERT_EQ(Databases().size(), 2u);
  for (auto* database : Databases()) EXPECT_EQ(database->Count("commit"), 1);
}

TEST_F(IntakeTest, AtMostTenRequestsAreInServiceAndFurtherOnesWaitInTheQueue) {
  jobs.Hold();
  Open();
  std::vector<std::unique_ptr<TestClient>> printing;
  for (int i = 1; i <= 10; ++i) {
    printing.push_back(std::make_unique<TestClient>(Port()));
    printing.back()->Send("POSNET#" + std::to_string(i) + "#1\r\n");
  }
  ASSERT_TRUE(jobs.WaitForStarted(10));
  EXPECT_EQ(counters.ClientThreadCount.load(), 10);
  TestClient waiting(Port());  // connects: the listen queue takes it
  ASSERT_TRUE(waiting.Connected());
  waiting.Send("init\r\n");
  // No thread is free to take it; this can only pass wrongly, never fail wrongly.
  EXPECT_FALSE(waiting.Readable(std::chrono::milliseconds(200)));
  EXPECT_EQ(counters.ClientThreadCount.load(), 10);
  jobs.Release();
  EXPECT_EQ(waiting.Read(9), "init ok\r\n");
  Close();
  EXPECT_EQ(jobs.Started().size(), 10u);
}

TEST_F(IntakeTest, CloseGivesUpRequestsStillBeingReadAndEndsTheOnesInService) {
  jobs.Hold();
  Open(std::chrono::seconds(60));
  const auto port = Port();
  TestClient silent(port);
  TestClient printing(Port());
  printing.Send("POSNET#7#1\r\n");
  ASSERT_TRUE(jobs.WaitForStarted(1));
  auto closing = std::async(std::launch::async, [this] { Close(); });
  // The answered request prints to its end; the silent one is not waited for.
  jobs.Release();
  ASSERT_EQ(closing.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  bool closed = false;
  EXPECT_EQ(silent.ReadToEnd(closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(printing.ReadToEnd(closed), "odebrano\r\n");
  EXPECT_TRUE(closed);
  EXPECT_FALSE(TestClient(port).Connected());
}

}  // namespace
}  // namespace intake
