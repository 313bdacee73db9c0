// Prepared statements kept per connection and read-only transactions, against the test server.
#include <gtest/gtest.h>

#include "platform/firebird/database.h"
#include "platform/firebird/statement_cache.h"
#include "tests/support/test_database.h"

namespace {

using platform::db::DataSet;
using platform::db::DbError;
using platform::db::TransactionMode;
using platform::db::Value;

// Ordered so results compare as vectors; its text begins with the prefix that StatementsOnServer
// patterns match.
const char* const kSelectJobs =
    "select orders_id from paragony where terminal_id = :t order by orders_id";

// A schema-only database, so paragony starts empty in every test.
class StatementReuseTest : public testing::Test {
 protected:
  void SetUp() override {
    db_ = platform::db::NewFirebirdDatabase(sample_.Params());
    db_->Connect();
  }

  // The parameter is bound only when the text uses ":t", so the same helper also opens statements
  // without parameters.
  std::unique_ptr<DataSet> Open(platform::db::Transaction& transaction, const std::string& sql,
                                Value terminal = std::int64_t{1}) {
    auto data = transaction.NewDataSet();
    data->SetSql(sql);
    if (sql.find(":t") != std::string::npos) data->SetParam("t", std::move(terminal));
    data->Open();
    return data;
  }

  // Reads every row; the data set is destroyed when the loop ends, which frees its statement for
  // reuse.
  std::vector<int> Orders(platform::db::Transaction& transaction, Value terminal) {
    std::vector<int> orders;
    for (auto data = Open(transaction, kSelectJobs, std::move(terminal)); !data->Eof();
         data->Next()) {
      orders.push_back(data->FieldByName("orders_id").AsInteger());
    }
    return orders;
  }

  // How many statements this connection holds on the server whose text is like the pattern.
  int StatementsOnServer(const std::string& pattern) {
    // Runs on the tested connection itself, so current_connection counts that connection's
    // statements; the counting query's own text does not match the patterns used.
    auto transaction = db_->NewTransaction();
    auto data = transaction->NewDataSet();
    data->SetSql(
        "select count(*) as n from mon$statements where mon$attachment_id = current_connection "
        "and mon$sql_text like :pattern");
    data->SetParam("pattern", pattern);
    data->Open();
    return data->FieldByName("n").AsInteger();
  }

  // Inserted and committed through the sample's separate connection, so the tested connection sees
  // the row only as committed data.
  void Insert(int order) {
    sample_.Execute("insert into paragony (orders_id, terminal_id, poprawny) values (:o, 1, \"T\")",
                    {{"o", std::int64_t{order}}});
  }

  testsupport::TestDatabase sample_{testsupport::TestDatabase::Contents::kSchemaOnly};
  std::unique_ptr<platform::db::Database> db_;
};

TEST_F(StatementReuseTest, AReusedSelectSeesNewRowsAfterCommitAndRollbackAndBindsAnew) {
  auto readOnly = db_->NewTransaction(TransactionMode::kReadOnly);
  EXPECT_TRUE(Orders(*readOnly, std::int64_t{1}).empty());
  // Committing ends the transaction, yet the same object is used again below.
  readOnly->Commit();
  Insert(7);
  // Read committed: the same transaction, started again, sees the new row.
  EXPECT_EQ(Orders(*readOnly, std::int64_t{1}), std::vector<int>{7});
  readOnly->Rollback();

  auto transaction = db_->NewTransaction();
  Insert(8);
  // The parameter was an integer before; a text and a Null are bound as they are now.
  EXPECT_EQ(Orders(*transaction, std::string("1")), (std::vector<int>{7, 8}));
  EXPECT_TRUE(Orders(*transaction, platform::db::Null{}).empty());
  EXPECT_TRUE(Orders(*transaction, std::int64_t{2}).empty());
  transaction->Rollback();
  // Three opens with an integer, a text and a Null still leave a single prepared statement.
  EXPECT_EQ(StatementsOnServer("select orders_id from paragony%"), 1);

  // Disconnect frees them; the connection made again prepares anew.
  db_->Disconnect();
  db_->Connect();
  // Reconnecting starts with none, and the next query prepares its statement again.
  EXPECT_EQ(StatementsOnServer("select orders_id from paragony%"), 0);
  auto again = db_->NewTransaction();
  EXPECT_EQ(Orders(*again, std::int64_t{1}), (std::vector<int>{7, 8}));
}

TEST_F(StatementReuseTest, DataSetsOpenAtOnceWithTheSameSqlEachHaveTheirOwnStatement) {
  Insert(1);
  Insert(2);
  auto transaction = db_->NewTransaction();
  auto first = Open(*transaction, kSelectJobs);
  auto second = Open(*transaction, kSelectJobs);
  // Only the first moves to the second row, so each data set has its own cursor.
  first->Next();
  EXPECT_EQ(first->FieldByName("orders_id").AsInteger(), 2);
  EXPECT_EQ(second->FieldByName("orders_id").AsInteger(), 1);
  EXPECT_EQ(StatementsOnServer("select orders_id from paragony%"), 2);
  // Closed with their cursors open, both are kept and open again from the start.
  first.reset();
  second.reset();
  EXPECT_EQ(Orders(*transaction, std::int64_t{1}), (std::vector<int>{1, 2}));
  EXPECT_EQ(Orders(*transaction, std::int64_t{1}), (std::vector<int>{1, 2}));
  // Still two statements: the two sequential reads reuse the kept ones instead of preparing more.
  EXPECT_EQ(StatementsOnServer("select orders_id from paragony%"), 2);
}

TEST_F(StatementReuseTest, ATableDroppedAfterACachedSelectGivesTheServersErrorUntilItIsBack) {
  auto transaction = db_->NewTransaction();
  // Commits after each statement, so the next one sees the table change.
  const auto exec = [&](const std::string& sql) {
    auto data = transaction->NewDataSet();
    data->SetSql(sql);
    data->ExecSql();
    transaction->Commit();
  };
  exec("create table scratch (x integer)");
  exec("insert into scratch (x) values (1)");
  // The temporary data set is destroyed at the end of this line, keeping its statement in the
  // cache.
  EXPECT_EQ(Open(*transaction, "select * from scratch")->FieldByName("x").AsInteger(), 1);
  transaction->Commit();

  // The kept select would hold the table in use; the drop on the same connection still works.
  exec("drop table scratch");
  try {
    Open(*transaction, "select * from scratch");
    ADD_FAILURE() << "a select of a dropped table worked";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("Table unknown"), std::string::npos) << e.what();
  }
  // Rolls back after the failed select so the next exec starts a clean transaction.
  transaction->Rollback();
  exec("create table scratch (y varchar(5))");
  exec("insert into scratch (y) values (\"ok\")");
  auto data = Open(*transaction, "select * from scratch");
  EXPECT_EQ(data->FieldByName("y").AsString(), "ok");
  // The table was recreated with only y, so the cached statement was prepared anew and x is
  // unknown.
  EXPECT_THROW(data->FieldByName("x"), DbError);
}

TEST_F(StatementReuseTest, AReadOnlyTransactionRefusesChangesWithTheServersError) {
  // A transaction left active by a throw is destroyed at the end of the lambda.
  const auto insert = [this](TransactionMode mode) {
    auto transaction = db_->NewTransaction(mode);
    auto data = transaction->NewDataSet();
    data->SetSql("insert into paragony (orders_id, terminal_id) values (5, 1)");
    data->ExecSql();
    transaction->Commit();
  };
  try {
    insert(TransactionMode::kReadOnly);
    ADD_FAILURE() << "a read-only transaction inserted a row";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
  }
  insert(TransactionMode::kDefault);
  // Exactly one row: the refused insert left nothing behind.
  EXPECT_EQ(sample_.Query("select orders_id from paragony", {"orders_id"}).size(), 1u);
}

TEST_F(StatementReuseTest, TheLeastRecentlyUsedStatementsAreFreedBeyondTheBound) {
  const int bound = static_cast<int>(platform::db::fb::StatementCache::kBound);
  auto transaction = db_->NewTransaction();
  // Opens bound + 6 distinct texts, and each data set is freed before the next, so six statements
  // go past the bound.
  for (int i = 0; i < bound + 6; ++i) {
    const auto data = Open(*transaction, "select " + std::to_string(i) + " as n from rdb$database");
    EXPECT_EQ(data->FieldByName("n").AsInteger(), i);
  }
  // The connection holds exactly kBound of these statements, no matter how many were opened.
  EXPECT_EQ(StatementsOnServer("select % as n from rdb$database"), bound);
  // "select 0" was among the oldest; opening it again must still work, preparing it anew if it was
  // freed.
  EXPECT_EQ(Open(*transaction, "select 0 as n from rdb$database")->FieldByName("n").AsInteger(), 0);
}

}  // namespace
