// A server stopped and started again while connections are open. Runs alone (RUN_SERIAL).
#include <gtest/gtest.h>

#include "platform/firebird/database.h"
#include "tests/support/test_database.h"

namespace {

using platform::db::DbError;

int CountVatRates(platform::db::Database& db) {
  auto transaction = db.NewTransaction();
  auto data = transaction->NewDataSet();
  data->SetSql("select count(*) as n from d_vat");
  data->Open();
  return data->FieldByName("n").AsInteger();
}

TEST(FirebirdRestartTest, ADeadConnectionIsDroppedAndConnectsAgainOnceTheServerIsBack) {
  testsupport::TestDatabase sample;
  auto tested = platform::db::NewFirebirdDatabase(sample.Params());
  auto used = platform::db::NewFirebirdDatabase(sample.Params());
  tested->Connect();
  used->Connect();
  ASSERT_TRUE(tested->TestConnected());
  // Both keep the prepared count: its handles die with the server and must never be used again.
  EXPECT_EQ(CountVatRates(*tested), 5);
  EXPECT_EQ(CountVatRates(*used), 5);

  testsupport::StopServer();
  try {
    CountVatRates(*used);
    ADD_FAILURE() << "a statement worked on a stopped server";
  } catch (const DbError& e) {
    EXPECT_EQ(e.Gdscode(), 335544726) << e.what();  // "Error reading data from the connection."
  }
  EXPECT_FALSE(tested->TestConnected());
  EXPECT_FALSE(tested->Connected());
  EXPECT_THROW(tested->Connect(), DbError);
  EXPECT_FALSE(tested->Connected());

  testsupport::StartServer();
  tested->Connect();
  EXPECT_TRUE(tested->TestConnected());
  EXPECT_EQ(CountVatRates(*tested), 5);
  // The connection that died in a statement is dropped by the test and connects again.
  EXPECT_FALSE(used->TestConnected());
  used->Connect();
  EXPECT_EQ(CountVatRates(*used), 5);
}

}  // namespace
