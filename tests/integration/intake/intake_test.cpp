// The TCP request intake storing job rows on the test server, over loopback TCP.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "intake/serwerfisk.h"
#include "platform/clock/clock.h"
#include "platform/text/cp1250.h"
#include "tests/intake/intake_fakes.h"
#include "tests/intake/test_client.h"
#include "tests/support/test_database.h"

namespace intake {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Value = platform::db::Value;

const std::vector<std::string> kColumns = {"orders_id", "terminal_id", "poprawny", "fiskalna",
                                           "port",      "kolejka",     "pos_id"};

// A request's row as stored: the columns above, in order.
std::vector<Value> RowOf(std::int64_t order, const std::string& model, std::int64_t port) {
  return {order, std::int64_t{2}, std::string("T"),    model,
          port,  std::int64_t{0}, platform::db::Null{}};
}

// An intake of terminal 2 on a fresh database of the test server (or, given a database name, on
// that one); receipts are recorded, and each notes the job rows present when it starts.
class IntakeOnServer {
 public:
  explicit IntakeOnServer(const char* otherDatabaseName = nullptr) : params_(database.Params()) {
    if (otherDatabaseName) params_.databaseName = otherDatabaseName;
    settings.TerminalId = "2";
    jobs.onStart = [this] { rowsAtReceipt = Rows(); };
    server_.Open("127.0.0.1");
  }

  // The answer to one request line, once the request has ended.
  std::string Request(const std::string& line) {
    intaketest::TestClient client(server_.BoundPort());
    client.Send(line + "\r\n");
    bool closed = false;
    auto answer = client.ReadToEnd(closed);
    EXPECT_TRUE(closed);
    server_.Close();
    EXPECT_EQ(counters.ClientThreadCount.load(), 0);
    return answer;
  }

  std::vector<std::vector<Value>> Rows() const {
    std::vector<std::vector<Value>> rows;
    for (auto& row : database.Query("select * from paragony", kColumns)) {
      std::vector<Value> values;
      for (const auto& column : kColumns) values.push_back(row.at(platform::UpperAscii(column)));
      rows.push_back(values);
    }
    return rows;
  }

  testsupport::TestDatabase database{testsupport::TestDatabase::Contents::kSchemaOnly};
  server::Settings settings;
  server::SharedCounters counters;
  intaketest::LineRecorder log;
  intaketest::HeldPrintJobs jobs;
  std::optional<std::vector<std::vector<Value>>> rowsAtReceipt;

 private:
  platform::db::ConnectionParams params_;
  Tserwerfiskf server_{
      IntakeServices{settings, counters, [this](const std::string& line) { log.Add(line); },
                     [this](const std::string& line) { log.Add(line); }, platform::SystemClock(),
                     jobs, [this] { return params_; }, &platform::db::NewFirebirdDatabase},
      0};
};

TEST(IntakeOnServerTest, StoresEachRequestBeforeItsReceiptStarts) {
  const struct {
    const char* line;
    std::vector<Value> row;
    const char* started;
  } cases[] = {
      {"POSNET#1234#1", RowOf(1234, "POSNET", 1), "T 1234 1 1 0 POSNET"},
      {"EMAR#123456#10", RowOf(123456, "EMAR", 10), "T 123456 10 1 0 EMAR"},
      // The values are bound: quotes are part of the text, never of the statement.
      {"PO\"S'N#8#3", RowOf(8, "PO\"S'N", 3), "T 8 3 1 0 PO\"S'N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    IntakeOnServer intake;
    EXPECT_EQ(intake.Request(c.line), "odebrano\r\n");
    EXPECT_THAT(intake.Rows(), ElementsAre(c.row));
    EXPECT_THAT(intake.rowsAtReceipt.value_or(std::vector<std::vector<Value>>{}),
                ElementsAre(c.row));
    EXPECT_THAT(intake.jobs.Started(), ElementsAre(c.started));
    EXPECT_EQ(intake.log.Lines().size(), 5u);  // "*** BEGIN " and the fields: no failure
  }
}

const char* const kRefusal = "create exception odmowa 'odmowa zapisu'";

TEST(IntakeOnServerTest, RequestStoredByTheRetryIsAnsweredAndPrinted) {
  IntakeOnServer intake;
  // Refuses the first insert only: a generator is outside every transaction.
  intake.database.Execute("create generator attempts");
  intake.database.Execute(kRefusal);
  intake.database.Execute(
      "create trigger paragony_once for paragony before insert as begin "
      "if (gen_id(attempts, 1) = 1) then exception odmowa; end");
  EXPECT_EQ(intake.Request("POSNET#1234#1"), "odebrano\r\n");
  EXPECT_THAT(intake.Rows(), ElementsAre(RowOf(1234, "POSNET", 1)));
  EXPECT_THAT(intake.jobs.Started(), ElementsAre("T 1234 1 1 0 POSNET"));
  const auto lines = intake.log.Lines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[5].rfind("NIEUDANE DODANIE: ", 0), 0u);
  EXPECT_NE(lines[7].find("odmowa zapisu"), std::string::npos);  // the server's message
}

TEST(IntakeOnServerTest, RequestThatIsNotStoredIsNeitherAnsweredNorPrinted) {
  const auto insertText = [](const std::string& values) {
    return "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) values (" +
           values + ")\r\n";
  };
  const struct {
    const char* line;
    bool refused;  // by a trigger
    std::string values;
  } cases[] = {
      {"POSNET#1234#1", true, "1234, 2, \"T\", \"POSNET\", 1"},
      // The model is too long for its column.
      {"POSNET-MODEL-NAME-TOO-LONG#5#1", false, "5, 2, \"T\", \"POSNET-MODEL-NAME-TOO-LONG\", 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    IntakeOnServer intake;
    if (c.refused) {
      intake.database.Execute(kRefusal);
      intake.database.Execute(
          "create trigger paragony_odmowa for paragony before insert as begin exception odmowa; "
          "end");
    }
    EXPECT_EQ(intake.Request(c.line), "");
    EXPECT_THAT(intake.Rows(), IsEmpty());
    EXPECT_THAT(intake.jobs.Started(), IsEmpty());
    const auto lines = intake.log.Lines();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[5], "NIEUDANE DODANIE: " + insertText(c.values));
    EXPECT_EQ(lines[6],
              "Wyst\xB9pi\xB3 b\xB3\xB9"
              "d: ");
    EXPECT_NE(lines[7], "");  // the server's message
    EXPECT_EQ(lines[8], " ");
    EXPECT_EQ(lines[9], "NIEUDANE DODANIE 2: " + insertText(c.values));
    EXPECT_EQ(lines[10], "NIEZAPISANE ZLECENIE: " + std::string(c.line) + " - nieudane dodanie");
  }
}

TEST(IntakeOnServerTest, FieldThatIsNoWholeNumberNeverReachesTheDatabase) {
  // The database would take "2312.5" for its integer column as 2313: another order.
  for (const char* line : {"POSNET#2312.5#1", "ELZAB#77#2#9"}) {
    SCOPED_TRACE(line);
    IntakeOnServer intake;
    EXPECT_EQ(intake.Request(line), "");
    EXPECT_THAT(intake.Rows(), IsEmpty());
    EXPECT_THAT(intake.jobs.Started(), IsEmpty());
    EXPECT_EQ(intake.log.Lines().back(), "NIEPOPRAWNE ZLECENIE: " + std::string(line));
  }
}

TEST(IntakeOnServerTest, RequestWhoseConnectionFailsIsNeitherAnsweredNorPrinted) {
  IntakeOnServer intake(
      ("127.0.0.1/" + testsupport::Server().port + ":/tmp/no-such-pos.fdb").c_str());
  EXPECT_EQ(intake.Request("POSNET#1234#1"), "");
  EXPECT_THAT(intake.jobs.Started(), IsEmpty());
  const auto lines = intake.log.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5], "NIEZAPISANE ZLECENIE: POSNET#1234#1 - brak polaczenia z baza");
  EXPECT_THAT(intake.Rows(), IsEmpty());
}

}  // namespace
}  // namespace intake
