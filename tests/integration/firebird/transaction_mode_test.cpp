// Read-only transactions, and statements that are never kept prepared, against the test server.
#include <gtest/gtest.h>

#include "platform/firebird/database.h"
#include "tests/support/test_database.h"

namespace {

using platform::db::DbError;
using platform::db::TransactionMode;

class TransactionModeTest : public testing::Test {
 protected:
  void SetUp() override {
    db_ = platform::db::NewFirebirdDatabase(sample_.Params());
    db_->Connect();
  }

  int CountJobRows(platform::db::Transaction& transaction) {
    auto data = transaction.NewDataSet();
    data->SetSql("select count(*) as n from paragony");
    data->Open();
    return data->FieldByName("n").AsInteger();
  }

  testsupport::TestDatabase sample_{testsupport::TestDatabase::Contents::kSchemaOnly};
  std::unique_ptr<platform::db::Database> db_;
};

TEST_F(TransactionModeTest, AReadOnlyTransactionReadsCommittedRowsAndRefusesChanges) {
  auto readOnly = db_->NewTransaction(TransactionMode::kReadOnly);
  EXPECT_EQ(CountJobRows(*readOnly), 0);
  sample_.Execute("insert into paragony (orders_id, terminal_id) values (7, 1)");
  EXPECT_EQ(CountJobRows(*readOnly), 1);  // read committed, even inside one transaction
  auto insert = readOnly->NewDataSet();
  insert->SetSql("insert into paragony (orders_id, terminal_id) values (8, 1)");
  try {
    insert->ExecSql();
    ADD_FAILURE() << "a read-only transaction inserted a row";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
  }
}

// A statement kept prepared would hold its table in use: the point-of-sale side could not drop
// or recreate it while the print server runs.
TEST_F(TransactionModeTest, NoStatementStaysPreparedOnTheServerAfterItsDataSetCloses) {
  {
    auto transaction = db_->NewTransaction(TransactionMode::kReadOnly);
    CountJobRows(*transaction);
  }
  auto other = platform::db::NewFirebirdDatabase(sample_.Params());
  other->Connect();
  auto transaction = other->NewTransaction();
  auto drop = transaction->NewDataSet();
  drop->SetSql("drop table paragony");
  drop->ExecSql();
  EXPECT_NO_THROW(transaction->Commit());
}

}  // namespace
