// The TCP request intake over loopback TCP, with fake jobs, database and clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "intake/request_store.h"
#include "intake/serwerfisk.h"
#include "platform/desktop/main_thread.h"
#include "platform/firebird/main_thread_database.h"
#include "server/date_time_text.h"
#include "server/log.h"
#include "server/receipt_data_error.h"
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
            settings, counters,
            [this](const std::string& line) {
              if (logging) addLine(line);
            },
            [this](const std::string& line) { addLine(line); }, clock, jobs,
            [this] {
              ++mainConnectionParamsReads;
              return kPos1Params;
            },
            [this](platform::db::ConnectionParams params) { return NewDatabase(params); },
            [this](const std::string& error) { errors.Add(error); }},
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
  bool logging = true;  // LogEnabled; lines of lost requests are added whatever it says
  intaketest::LineRecorder log;
  intaketest::LineRecorder errors;  // what the error box was given
  std::function<void(const std::string&)> addLine = [this](const std::string& line) {
    log.Add(line);
  };
  std::atomic<int> mainConnectionParamsReads{0};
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
  const fakes::BoundParams values = {{"orders_id", std::int64_t{1234}},
                                     {"terminal_id", std::string("2")},
                                     {"poprawny", std::string("T")},
                                     {"fiskalna", std::string("POSNET")},
                                     {"port", std::int64_t{1}}};
  EXPECT_EQ(insert.params, values);
  // Stored, committed and freed, then 20 ms, then the receipt with terminal 1 and queue order 0.
  EXPECT_THAT(eventsAtStart, ElementsAre("connect", "exec " + insert.sql, "commit", "disconnect"));
  // A table or row that another transaction holds is waited for as long as a print job waits.
  EXPECT_THAT(database.TransactionModes(),
              ElementsAre(platform::db::TransactionMode::kBoundedWait));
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
      "\"T\", \"ELZAB\", 2)\r\n";
  const std::vector<std::string> fields = {"2 - PRT", "77 - ORD", "ELZAB - DRK", "--- END"};
  const std::vector<std::string> firstFailure = {"NIEUDANE DODANIE: " + failedInsert,
                                                 "Wyst\xB9pi\xB3 b\xB3\xB9"
                                                 "d: ",
                                                 "lock conflict", " "};
  const auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const std::string notStored = "NIEZAPISANE ZLECENIE: ELZAB#77#2 - nieudane dodanie";
  const std::string noConnection = "NIEZAPISANE ZLECENIE: ELZAB#77#2 - brak polaczenia z baza";
  enum class Store { kWorks, kFirstAttemptFails, kBothAttemptsFail, kNoConnection };
  const struct {
    const char* name;
    Store store;
    bool logging;
    std::vector<std::string> log;  // after "*** BEGIN " when logging is on
    const char* answer;
    std::vector<std::string> started;
    std::vector<int> pauses;
  } cases[] = {
      {"stored", Store::kWorks, true, fields, "odebrano\r\n", {"T 77 2 1 0 ELZAB"}, {20}},
      {"stored by the retry",
       Store::kFirstAttemptFails,
       true,
       join({fields, firstFailure}),
       "odebrano\r\n",
       {"T 77 2 1 0 ELZAB"},
       {20, 20}},
      // Not stored: no answer, so the terminal sends it again, and no receipt, which would then
      // print twice; the loss is said whatever logging says.
      {"both attempts fail",
       Store::kBothAttemptsFail,
       true,
       join({fields, firstFailure, {"NIEUDANE DODANIE 2: " + failedInsert, notStored}}),
       "",
       {},
       {20}},
      {"both attempts fail, logging off",
       Store::kBothAttemptsFail,
       false,
       {notStored},
       "",
       {},
       {20}},
      {"no connection", Store::kNoConnection, true, join({fields, {noConnection}}), "", {}, {}},
      {"no connection, logging off", Store::kNoConnection, false, {noConnection}, "", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prepareDatabase = [&c](fakes::FakeDatabase& database) {
      if (c.store == Store::kFirstAttemptFails || c.store == Store::kBothAttemptsFail) {
        database.FailSql(kInsert, "lock conflict");
      }
      if (c.store == Store::kNoConnection) database.FailConnect("unavailable database");
    };
    // The pause before the retry is where a lock conflict ends.
    clock.on_sleep = [this, &c](int) {
      if (c.store == Store::kFirstAttemptFails) Databases().back()->ClearHandlers();
    };
    logging = c.logging;
    const auto logBefore = log.Lines().size();
    const auto startedBefore = jobs.Started().size();
    const auto pausesBefore = clock.Sleeps().size();
    Open();
    EXPECT_EQ(Exchange({"ELZAB#77#2\r\n"}), c.answer);
    Close();
    auto expectedLog = c.log;
    if (c.logging) {
      expectedLog.insert(expectedLog.begin(), "*** BEGIN " + server::DateTimeText(clock.Now()));
    }
    EXPECT_EQ(Since(log.Lines(), logBefore), expectedLog);
    EXPECT_EQ(Since(jobs.Started(), startedBefore), c.started);
    EXPECT_EQ(Since(clock.Sleeps(), pausesBefore), c.pauses);
    const auto& database = *Databases().back();
    const int attempts = c.store == Store::kWorks ? 1 : c.store == Store::kNoConnection ? 0 : 2;
    EXPECT_EQ(database.Count("exec " + std::string(kInsertJobRow)), attempts);
    EXPECT_EQ(database.Count("commit"), c.started.size());
    EXPECT_EQ(database.Count("rollback"), c.store == Store::kBothAttemptsFail ? 1 : 0);
  }
}

// The stored row waits for the poll; the operator is told, once, which order did not print and
// why, as the poll tells its errors.
TEST_F(IntakeTest, AReceiptThatFailsIsSaidWithItsOrderNumber) {
  int receipts = 0;
  jobs.onStart = [&] {
    if (++receipts == 1) throw server::ReceiptDataError("brak zam\xF3wienia w tabeli orders");
    throw std::runtime_error("lock conflict on no wait transaction");
  };
  Open();
  EXPECT_EQ(Exchange({"POSNET#9999#1\r\n"}), "odebrano\r\n");
  EXPECT_EQ(Exchange({"POSNET#1001#1\r\n"}), "odebrano\r\n");
  Close();
  EXPECT_THAT(errors.Lines(),
              ElementsAre("Zam\xF3wienie 9999 nie mo\xBF"
                          "e by\xE6 wydrukowane: brak zam\xF3wienia w tabeli orders",
                          "Zam\xF3wienie 1001: lock conflict on no wait transaction"));
}

TEST_F(IntakeTest, RequestWithAFieldThatIsNoWholeNumberIsOnlyLogged) {
  Open();
  EXPECT_EQ(Exchange({"POSNET#2312.5#1\r\n"}), "");
  EXPECT_EQ(Exchange({"ELZAB#77#2#9\r\n"}), "");
  // A sign is part of a whole number; the value is bound as the number.
  EXPECT_EQ(Exchange({"POSNET#+7#-3\r\n"}), "odebrano\r\n");
  Close();
  const std::string begin = "*** BEGIN " + server::DateTimeText(clock.Now());
  EXPECT_THAT(log.Lines(), ElementsAre(begin, "NIEPOPRAWNE ZLECENIE: POSNET#2312.5#1", begin,
                                       "NIEPOPRAWNE ZLECENIE: ELZAB#77#2#9", begin, "-3 - PRT",
                                       "+7 - ORD", "POSNET - DRK", "--- END"));
  ASSERT_EQ(Databases().size(), 1u);
  const auto& params = Databases()[0]->Statements().at(0).params;
  EXPECT_EQ(params.front(), fakes::BoundParams::value_type("orders_id", std::int64_t{7}));
  EXPECT_EQ(params.back(), fakes::BoundParams::value_type("port", std::int64_t{-3}));
  EXPECT_THAT(jobs.Started(), ElementsAre("T 7 -3 1 0 POSNET"));
}

TEST_F(IntakeTest, NetworkControlBytesReachTheLogInCaretNotationAndTheRowAsTheyCame) {
  prepareDatabase = [](fakes::FakeDatabase& database) { database.FailSql(kInsert, "too long"); };
  Open();
  EXPECT_EQ(Exchange({"\x1b[2J\x07\x7f\r\n"}), "");
  EXPECT_EQ(Exchange({"P\x1b\x07\rS\x01#5#1\r\n"}), "");
  Close();
  const std::string begin = "*** BEGIN " + server::DateTimeText(clock.Now());
  const std::string insert =
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) values (5, 2, "
      "\"T\", \"P^[^G^MS^A\", 1)\r\n";
  EXPECT_THAT(log.Lines(),
              ElementsAre(begin, "NIEPOPRAWNE ZLECENIE: ^[[2J^G^?", begin, "1 - PRT", "5 - ORD",
                          "P^[^G^MS^A - DRK", "--- END", "NIEUDANE DODANIE: " + insert,
                          "Wyst\xB9pi\xB3 b\xB3\xB9"
                          "d: ",
                          "too long", " ", "NIEUDANE DODANIE 2: " + insert,
                          "NIEZAPISANE ZLECENIE: P^[^G^MS^A#5#1 - nieudane dodanie"));
  EXPECT_EQ(Databases().at(0)->Statements().at(0).params.at(3),
            fakes::BoundParams::value_type("fiskalna", std::string("P\x1b\x07\rS\x01")));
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
  // Connections that have not brought their line yet are not in service: they hold no poll.
  TestClient silent(Port());
  TestClient halfALine(Port());
  halfALine.Send("\r\nPOSNET#3");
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

// A main thread busy with a long job: posted work waits in its queue until the test carries it
// out; a Run from another thread, which would wait for the job, is counted.
class BusyMainThread final : public platform::MainThread {
 public:
  void Run(const std::function<void()>& work) override {
    if (std::this_thread::get_id() != owner_) ++waitsFromOtherThreads;
    CarryOut();
    work();
  }
  void Post(std::function<void()> work) override {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(work));
  }
  void CarryOut() {
    std::vector<std::function<void()>> work;
    {
      const std::lock_guard lock(mutex_);
      work.swap(posted_);
    }
    for (auto& item : work) item();
  }
  std::atomic<int> waitsFromOtherThreads{0};

 private:
  std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
};

TEST_F(IntakeTest, RequestIsAnsweredWithoutWaitingForTheMainThread) {
  BusyMainThread mainThread;
  server::MemoryLogView view;
  server::Log serverLog(
      view, mainThread, [] {}, /*enabled=*/true);
  addLine = [&serverLog](const std::string& line) { serverLog.Line(line); };
  Open();
  EXPECT_EQ(mainConnectionParamsReads, 1);  // read once, before the server listens
  EXPECT_EQ(Exchange({"POSNET#1#1\r\n"}), "odebrano\r\n");
  EXPECT_EQ(Exchange({"POSNET#2#1\r\n"}), "odebrano\r\n");
  Close();
  EXPECT_EQ(mainThread.waitsFromOtherThreads, 0);
  EXPECT_EQ(mainConnectionParamsReads, 1);
  for (auto* database : Databases()) EXPECT_EQ(database->Params().params, kPos1Params.params);
  // The lines handed over are added once the main thread is free, in order.
  EXPECT_TRUE(view.ShownLines().empty());
  mainThread.CarryOut();
  const auto lines = view.ShownLines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[2], "1 - ORD");
  EXPECT_EQ(lines[7], "2 - ORD");
}

}  // namespace
}  // namespace intake
