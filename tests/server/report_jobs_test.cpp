/*
 * Drives the daily-closing and periodic-report jobs through PrintJobFixture and checks what they
 * leave behind: the order of steps in the fixture's trace, the deletion statement with its bound
 * parameters, and the bytes written to the fake port. In the traces each job takes a guard, opens
 * the port and removes its rows in a transaction, and it prints only after the commit. It then
 * closes the port and releases the guard before the log is ended and saved. The last test runs the
 * same jobs, plus the fiscal and non-fiscal prints, through FiskalnaJobs with stubbed receipt
 * parts.
 */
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

using Param = std::pair<std::string, platform::db::Value>;

// The daily closing's deletion: the terminal's rows marked "Z" whose orders_id is -100 or the
// job's own, bound as terminal_id and row_orders_id.
const char* const kDeleteZ =
    "delete from paragony where terminal_id = :terminal_id and poprawny = \"Z\" and "
    "(orders_id = -100 or orders_id = :row_orders_id)";

TEST(ReportJobsTest, DailyClosingRemovesTheTerminalsRowsThenPrints) {
  PrintJobFixture f;
  ZamykanieDoby(f.frame, 1, 2, "POSNET", 77);
  // Deletion and commit come before the frame, so a report is printed only once its rows are gone;
  // the port is closed and the guard released before the log is ended and saved.
  EXPECT_THAT(f.trace.Entries(),
              ElementsAre("guard taken", "open", "DLE", "log begin", "delete rows", "commit",
                          "log   zmknieci trm:2", "frame #r", "sleep 200", "close",
                          "guard released", "log end", "save"));
  ASSERT_EQ(f.database.Statements().size(), 1u);
  EXPECT_EQ(f.database.Statements()[0].sql, kDeleteZ);
  EXPECT_THAT(
      f.database.Statements()[0].params,
      ElementsAre(Param{"terminal_id", std::int64_t{2}}, Param{"row_orders_id", std::int64_t{77}}));
}

TEST(ReportJobsTest, PeriodicReportRemovesOnlyPeriodicRowsAndSendsTheCalendarDates) {
  PrintJobFixture f;
  // Terminal 1 and type "posnet3": unlike the "POSNET" runs in the other tests, this trace has no
  // "DLE" step. The start time 13:45 is dropped, because the frame carries only the two-digit
  // year, the month and the day of each date: 2024-03-01 gives "24;3;1".
  RaportOkresowy(f.frame, 1, 1, "posnet3", DateTime{2024, 3, 1, 13, 45, 0},
                 DateTime{2024, 3, 31, 0, 0, 0}, -100);
  EXPECT_THAT(f.trace.Entries(),
              ElementsAre("guard taken", "open", "log begin", "delete rows", "commit",
                          "log   zmknieci trm:1", "frame 24;3;1;24;3;31;1#o", "sleep 200", "close",
                          "guard released", "log end", "save"));
  // Its own row, and the rows that ask for a report of the same two days.
  EXPECT_THAT(
      f.database.Statements().at(0).params,
      ElementsAre(Param{"terminal_id", std::int64_t{1}}, Param{"row_orders_id", std::int64_t{-100}},
                  Param{"od_year", std::int64_t{2024}}, Param{"od_month", std::int64_t{3}},
                  Param{"od_day", std::int64_t{1}}, Param{"do_year", std::int64_t{2024}},
                  Param{"do_month", std::int64_t{3}}, Param{"do_day", std::int64_t{31}}));
}

// Years are cut to their last two digits and dates are not reordered: 1900 gives "00", 9999 gives
// "99", 2105 gives "05" just as 2005 does, and a start that falls after the end is sent as it
// stands.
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
    // A fresh fixture for each case, so the writes of one case cannot satisfy the check of the
    // next.
    PrintJobFixture f;
    RaportOkresowy(f.frame, 1, 1, "POSNET", c.from, c.to, -100);
    EXPECT_THAT(f.port.fake.writes, ::testing::Contains(::testing::HasSubstr(c.body)));
  }
}

// Each report is a record in the printer's fiscal memory: a row that was not removed, or was gone
// already, gives no report, so one row never gives two.
TEST(ReportJobsTest, AReportIsPrintedOnlyWhenItsRowsWereRemoved) {
  {
    PrintJobFixture f;
    // When the deletion throws, the job rolls back and prints no frame. It still closes the port
    // and releases the guard, and it rethrows as JobRowsKept with the database's message after the
    // failure prefix.
    f.database.FailSql("delete from paragony", "lock conflict on no wait transaction");
    try {
      ZamykanieDoby(f.frame, 1, 2, "POSNET", -100);
      ADD_FAILURE() << "the failed deletion must reach the caller";
    } catch (const JobRowsKept& kept) {
      EXPECT_STREQ(kept.what(),
                   "NIEUDANE USTAWIENIE/USUWANIE: lock conflict on no wait transaction");
    }
    EXPECT_THAT(f.trace.Entries(),
                ElementsAre("guard taken", "open", "DLE", "log begin", "delete rows",
                            "log   NIEUDANE USTAWIENIE/USUWANIE", "rollback", "sleep 200", "close",
                            "guard released", "log end", "save"));
  }
  {
    PrintJobFixture f;
    // The deletion reports 0 rows: the transaction still commits, but no frame is written, only
    // the log line that says so.
    f.database.OnExec("delete from paragony", 0);
    RaportOkresowy(f.frame, 1, 2, "POSNET", {2024, 1, 1}, {2024, 1, 31}, -100);
    EXPECT_THAT(f.trace.Entries(),
                ElementsAre("guard taken", "open", "DLE", "log begin", "delete rows", "commit",
                            "log   BRAK WIERSZY ZLECENIA - BEZ WYDRUKU", "sleep 200", "close",
                            "guard released", "log end", "save"));
  }
}

TEST(FiskalnaJobsTest, RunsEveryJobItself) {
  PrintJobFixture f;
  ProgramState state;
  auto database = std::make_unique<fakes::FakeDatabase>();
  database->SetConnected(true);
  // FiskalnaJobs takes its database from ProgramState::POS1; db keeps a reference to the fake
  // after the move so that its commits can be counted.
  auto& db = *database;
  state.POS1 = std::move(database);
  fakes::FakeErrorPopup popup;
  ReceiptParts parts;
  // The stubs return an empty plan and kComposed, so the fiscal print runs its database steps
  // without a real receipt.
  parts.readDatabaseVatRates = [](platform::db::DataSet&) { return VatRates{}; };
  parts.readReceipt = [](PrintJobContext&, std::int32_t, const Settings&, const VatRates&) {
    return ReceiptPlan{};
  };
  parts.readPrinterRateTable = [](printer::PrinterLink&) { return PrinterRates{}; };
  parts.sendReceipt = [](PrintJobContext&, const ReceiptPlan&, const ReceiptInputs&) {
    return ReceiptEnd::kComposed;
  };
  FiskalnaJobs jobs(state, f.link, f.log, f.clock, popup, f.boxes, parts);
  jobs.WydrukFiskalny(5, 1, 1, 0, "POSNET");
  jobs.ZamykanieDoby(1, 1, "POSNET", -100);
  jobs.RaportOkresowy(1, 1, "POSNET", {2024, 1, 1}, {2024, 1, 31}, -100);
  jobs.WydrukNIEFiskalny(5, 1, "POSNET");
  EXPECT_EQ(db.Count("commit"), 5);  // the receipt's deletion and counter, one for each other job
  EXPECT_THAT(f.port.fake.writes, ::testing::Contains("\x05"));
  EXPECT_THAT(f.port.fake.writes, ::testing::Contains(::testing::HasSubstr("#r")));
  EXPECT_THAT(f.port.fake.writes, ::testing::Contains(::testing::HasSubstr("0;25;1$w")));
  // Back at 0 after all four jobs, so no job leaves PrintBusy raised.
  EXPECT_EQ(state.counters.PrintBusy.load(), 0);
}

}  // namespace
}  // namespace server
