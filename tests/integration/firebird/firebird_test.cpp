// The Firebird layer against the private test server, on a fresh sample database per test.
#include <gtest/gtest.h>

#include "platform/firebird/database.h"
#include "platform/text/cp1250.h"
#include "tests/support/test_database.h"

namespace {

using platform::db::ConnectionParams;
using platform::db::DateTime;
using platform::db::DbError;
using platform::db::Null;
using platform::db::Value;

// Each test gets a fresh sample database, a connection, one transaction and one data set that
// Query and Exec reuse. Members are destroyed in reverse order, so the data set goes before its
// transaction, which goes before the connection and the database.
class FirebirdTest : public testing::Test {
 protected:
  void SetUp() override {
    db_ = platform::db::NewFirebirdDatabase(sample_.Params());
    db_->Connect();
    transaction_ = db_->NewTransaction();
    data_ = transaction_->NewDataSet();
  }

  // Runs a query with its parameters; the data set stays open on its first row.
  platform::db::DataSet& Query(const std::string& sql, const testsupport::Params& params = {}) {
    data_->SetSql(sql);
    for (const auto& [name, value] : params) data_->SetParam(name, value);
    data_->Open();
    return *data_;
  }

  // Like Query, but runs a statement that returns no rows.
  void Exec(const std::string& sql, const testsupport::Params& params = {}) {
    data_->SetSql(sql);
    for (const auto& [name, value] : params) data_->SetParam(name, value);
    data_->ExecSql();
  }

  testsupport::TestDatabase sample_;
  std::unique_ptr<platform::db::Database> db_;
  std::unique_ptr<platform::db::Transaction> transaction_;
  std::unique_ptr<platform::db::DataSet> data_;
};

TEST_F(FirebirdTest, ReadsTheSampleDatabaseInDialectOne) {
  EXPECT_TRUE(db_->Connected());
  EXPECT_TRUE(db_->TestConnected());
  // In dialect 1 a double-quoted text is a string constant.
  EXPECT_EQ(Query("select \"ZW\" as n from rdb$database").FieldByName("n").AsString(), "ZW");
  auto& vat = Query("select * from d_vat where vat_name = \"ZW\"");
  EXPECT_EQ(vat.FieldByName("VAT_ID").AsInteger(), 4);
  // Only one VAT row is named "ZW", so one Next reaches the end.
  vat.Next();
  EXPECT_TRUE(vat.Eof());
  // NUMERIC(15,2) is a double precision, DATE a date with its time.
  auto& order = Query("select * from orders where orders_id = 1001");
  // Raw compares the stored variant itself, so a double is expected rather than a scaled integer.
  EXPECT_EQ(order.FieldByName("orders_sum").Raw(), Value(109.5));
  EXPECT_EQ(order.FieldByName("orders_date").AsDateTime(), (DateTime{2024, 3, 14, 13, 42, 0}));
  EXPECT_TRUE(order.FieldByName("deliverer_id").IsNull());
  // A NULL read as an integer throws instead of giving 0.
  EXPECT_THROW(order.FieldByName("deliverer_id").AsInteger(), DbError);
  // An unknown column name throws at lookup rather than returning an empty field.
  EXPECT_THROW(order.FieldByName("no_such_column"), DbError);
}

TEST_F(FirebirdTest, PolishLettersRoundTripInWindows1250) {
  // The literal is UTF-8 in the source; the column holds Windows-1250 bytes.
  const std::string zurek = platform::Utf8ToCp1250("Żurek staropolski");
  EXPECT_EQ(Query("select ora_name from d_ord_articles where ora_id = 1")
                .FieldByName("ora_name")
                .AsString(),
            zurek);
  const std::string text = platform::Utf8ToCp1250("Zażółć gęślą jaźń ŻÓŁW");
  Exec("insert into d_ord_articles (ora_id, orders_id, ora_name) values (99, 1, :t)",
       {{"t", text}});
  auto& row = Query(
      "select ora_name, octet_length(ora_name) as bytes from d_ord_articles "
      "where ora_id = 99");
  EXPECT_EQ(row.FieldByName("ora_name").AsString(), text);
  // The byte count equals the string size, so each Polish letter is stored as one byte and is not
  // widened on the way.
  EXPECT_EQ(row.FieldByName("bytes").AsInteger(), static_cast<int>(text.size()));
}

// The text holds a quote, a semicolon, a comment marker, a double quote and a colon, any of which
// would break a statement it was spliced into.
TEST_F(FirebirdTest, ParametersAreBoundAsValuesNeverAsText) {
  const std::string hostile = "x';delete--\":y";
  const DateTime from{2024, 2, 1, 13, 45, 0};
  Exec(
      "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port, data_od) "
      "values (:id, :trm, \"O\", :model, :id, :od)",
      {{"ID", std::int64_t{-100}}, {"trm", std::string("2")}, {"model", hostile}, {"od", from}});
  // This row's terminal_id is NULL, so the query below finds only the first row, while the count
  // still sees two.
  Exec("insert into paragony (orders_id, fiskalna) values (1, :model)", {{"model", hostile}});
  auto& row = Query("select * from paragony where terminal_id = :trm", {{"trm", std::int64_t{2}}});
  EXPECT_EQ(row.FieldByName("fiskalna").AsString(), hostile);
  EXPECT_EQ(row.FieldByName("orders_id").AsInteger(), -100);
  EXPECT_EQ(row.FieldByName("port").AsInteger(), -100);
  EXPECT_EQ(row.FieldByName("data_od").AsDateTime(), from);
  EXPECT_TRUE(row.FieldByName("data_do").IsNull());
  EXPECT_EQ(row.FieldByName("kolejka").AsInteger(), 0);  // the table's default
  EXPECT_EQ(Query("select count(*) as n from paragony").FieldByName("n").AsInteger(), 2);
}

TEST_F(FirebirdTest, NullsAreBoundAndReadBack) {
  Exec("insert into paragony (orders_id, kolejka, fiskalna) values (:id, :k, :f)",
       {{"id", std::int64_t{5}}, {"k", Null{}}, {"f", Null{}}});
  auto& row = Query("select * from paragony");
  EXPECT_TRUE(row.FieldByName("kolejka").IsNull());
  EXPECT_TRUE(row.FieldByName("fiskalna").IsNull());
  EXPECT_FALSE(row.FieldByName("orders_id").IsNull());
  EXPECT_THROW(row.FieldByName("kolejka").AsInteger(), DbError);
}

// Prepare failures, conversion failures, unbound parameters and syntax errors all arrive as
// DbError carrying the server's text; the unbound name is reported in upper case.
TEST_F(FirebirdTest, StatementErrorsAreDbErrors) {
  struct Case {
    std::string sql;
    testsupport::Params params;
    std::string fragment;
  };
  const std::vector<Case> cases = {
      {"select * from no_such_table", {}, "Table unknown"},
      {"select * from paragony where terminal_id = :t", {{"t", std::string("abc")}}, "conversion"},
      {"select * from paragony where terminal_id = :t", {}, "Parameter 'T' has no value"},
      {"selec 1 from rdb$database", {}, "Token unknown"},
  };
  for (const Case& c : cases) {
    try {
      Query(c.sql, c.params);
      ADD_FAILURE() << c.sql << ": no error";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

TEST_F(FirebirdTest, CommitKeepsAndRollbackDropsChanges) {
  // Counts through the sample's own connection, so only committed rows are seen; the result key is
  // the upper-case "N".
  const auto count = [this] {
    return sample_.Query("select count(*) as n from paragony", {"n"}).at(0).at("N");
  };
  // No transaction runs until the first statement starts one.
  EXPECT_FALSE(transaction_->Active());
  Exec("insert into paragony (orders_id) values (1)");
  EXPECT_TRUE(transaction_->Active());
  transaction_->Rollback();
  EXPECT_FALSE(transaction_->Active());
  EXPECT_EQ(count(), Value(std::int64_t{0}));

  Exec("insert into paragony (orders_id) values (2)");
  transaction_->Commit();
  EXPECT_EQ(count(), Value(std::int64_t{1}));

  // A transaction destroyed while active rolls back.
  Exec("insert into paragony (orders_id) values (3)");
  // The data set is released first because it belongs to the transaction.
  data_.reset();
  transaction_.reset();
  EXPECT_EQ(count(), Value(std::int64_t{1}));
}

TEST_F(FirebirdTest, DisconnectEndsTheConnection) {
  db_->Disconnect();
  EXPECT_FALSE(db_->Connected());
  EXPECT_FALSE(db_->TestConnected());
  // After Disconnect, statements throw until Connect is called again on the same object.
  EXPECT_THROW(Query("select * from d_vat"), DbError);
  db_->Connect();
  EXPECT_TRUE(db_->TestConnected());
}

struct ConnectCase {
  const char* what;
  ConnectionParams params;
  const char* fragment;
};

TEST(FirebirdConnectTest, FailuresGiveClearMessagesWithoutThePassword) {
  testsupport::TestDatabase sample;
  const std::string secret = "Wrong-Secret-4711";
  ConnectionParams wrongPassword = sample.Params();
  // Replaces the last connection parameter, which this test takes to be the password.
  wrongPassword.params.back() = "password=" + secret;
  ConnectionParams noServer = sample.Params();
  // Port 1 on loopback, where no server listens.
  noServer.databaseName = "127.0.0.1/1:" + sample.Path();
  ConnectionParams noFile = sample.Params();
  noFile.databaseName += ".missing";
  const std::vector<ConnectCase> cases = {
      {"wrong password", wrongPassword, "user name and password are not defined"},
      {"no server", noServer, "Unable to complete network request"},
      {"no database", noFile, "No such file or directory"},
  };
  for (const ConnectCase& c : cases) {
    auto db = platform::db::NewFirebirdDatabase(c.params);
    try {
      db->Connect();
      ADD_FAILURE() << c.what << ": connected";
    } catch (const DbError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.fragment), std::string::npos) << c.what << ": " << message;
      // The message must not leak either the wrong password or the real server password.
      EXPECT_EQ(message.find(secret), std::string::npos) << c.what;
      EXPECT_EQ(message.find(testsupport::Server().password), std::string::npos) << c.what;
    }
    // A failed Connect leaves the object disconnected.
    EXPECT_FALSE(db->Connected()) << c.what;
  }
}

}  // namespace
