#include "server/report_jobs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/fiskalna_jobs.h"
#include "tests/fakes/fake_error_popup.h"
#include "tests/server/print_job_fixture.h"

namespace server {
namespace {

using platform::db::DateTime;
using ::testing::ElementsAre;
using testing::PrintJobFixture;

const char* const kDeleteZ =
    "delete from paragony where orders_id = -100 and terminal_id = :terminal_id";
const char* const kDeleteO =
    "delete from paragony where orders_id = -100 and poprawny = \"O\" and terminal_id = "
    ":terminal_id";

TEST(ReportJobsTest, DailyClosingRemovesTheTerminalsRowsThenPrints) {
  PrintJobFixture f;
  ZamykanieDoby(f.frame, 1, 2, "POSNET");
  EXPECT_THAT(f.trace.Entries(),
              ElementsAre("guard taken", "open", "DLE", "log begin", "delete rows", "commit",
                          "log   zmknieci trm:2", "frame #r", "sleep 200", "close",
                          "guard released", "log end", "save"));
  ASSERT_EQ(f.database.Statements().size(), 1u);
  EXPECT_EQ(f.database.Statements()[0].sql, kDeleteZ);
  EXPECT_THAT(
      f.database.Statements()[0].params,
      ElementsAre(std::pair<std::string, platform::db::Value>{"terminal_id", std::int64_t{2}}));
}

TEST(ReportJobsTest, PeriodicReportRemovesOnlyPeriodicRowsAndSendsTheCalendarDates) {
  PrintJobFixture f;
  RaportOkresowy(f.frame, 1, 1, "posnet3", DateTime{2024, 3, 1, 13, 45, 0},
                 DateTime{2024, 3, 31, 0, 0, 0});
  EXPECT_THAT(f.trace.Entries(),
              ElementsAre("guard taken", "open", "log begin", "delete rows", "commit",
                          "log   zmknieci trm:1", "frame 24;3;1;24;3;31;1#o", "sleep 200", "close",
                          "guard released", "log end", "save"));
  EXPECT_EQ(f.database.Statements().at(0).sql, kDeleteO);
}

TEST(ReportJobsTest, DatesAreSentAsTheyStandFarInThePastOrFutureAndReversed) {
  struct Case {
    DateTime from, to;
    const char* body;
  };
  const Case cases[] = {
      {{1900, 1, 1, 0, 0, 0}, {9999, 12, 31, 23, 59, 59}, "00;1;1;99;12;31;1#o"},
      {{2013, 1, 10, 0, 0, 0}, {2012, 11, 5, 0, 0, 0}, "13;1;10;12;11;5;1#o"},
      {{2005, 3, 1, 0, 0, 0}, {2105, 3, 31, 0, 0, 0}, "05;3;1;05;3;31;1#o"},
  };
  for (const Case& c : cases) {
    PrintJobFixture f;
    RaportOkresowy(f.frame, 1, 1, "POSNET", c.from, c.to);
    EXPECT_THAT(f.port.fake.writes, ::testing::Contains(::testing::HasSubstr(c.body)));
  }
}

TEST(ReportJobsTest, AFailedDeletionIsLoggedRolledBackAndTheReportStillPrinted) {
  PrintJobFixture f;
  f.database.FailSql("delete from paragony", "lock conflict on no wait transaction");
  ZamykanieDoby(f.frame, 1, 2, "POSNET");
  EXPECT_THAT(f.trace.Entries(),
              ElementsAre("guard taken", "open", "DLE", "log begin", "delete rows",
                          "log   NIEUDANE USTAWIENIE/USUWANIE", "rollback", "frame #r", "sleep 200",
                          "close", "guard released", "log end", "save"));
}

TEST(FiskalnaJobsTest, RunsEveryJobItself) {
  PrintJobFixture f;
  ProgramState state;
  auto database = std::make_unique<fakes::FakeDatabase>();
  database->SetConnected(true);
  auto& db = *database;
  state.POS1 = std::move(database);
  fakes::FakeErrorPopup popup;
  ReceiptParts parts{[](platform::db::DataSet&) { return VatRates{}; },
                     [](printer::PrinterLink&) { return PrinterRates{}; },
                     [](PrintJobContext&, const ReceiptInputs&) { return ReceiptEnd::kComposed; }};
  FiskalnaJobs jobs(state, f.link, f.log, f.clock, popup, parts);
  jobs.WydrukFiskalny(5, 1, 1, 0, "POSNET");
  jobs.ZamykanieDoby(1, 1, "POSNET");
  jobs.RaportOkresowy(1, 1, "POSNET", {2024, 1, 1}, {2024, 1, 31});
  jobs.WydrukNIEFiskalny(5, 1, "POSNET");
  EXPECT_EQ(db.Count("commit"), 5);  // the receipt's deletion and counter, one for each other job
  EXPECT_THAT(f.port.fake.writes, ::testing::Contains("\x05"));
  EXPECT_THAT(f.port.fake.writes, ::testing::Contains(::testing::HasSubstr("#r")));
  EXPECT_THAT(f.port.fake.writes, ::testing::Contains(::testing::HasSubstr("0;25;1$w")));
  EXPECT_EQ(state.counters.PrintBusy.load(), 0);
}

}  // namespace
}  // namespace server
