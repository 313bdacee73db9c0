// The daily closing and the periodic report with the real database, serial layer and clock, and
// the simulated printer. A status byte FFh from the simulator reads as 255 at once, as a silent
// printer does after ten seconds; one case keeps the real silence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "tests/integration/jobs/jobs_fixture.h"

namespace {

using platform::db::DateTime;
using platform::db::Null;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

const Strings kPrintedLog = {"begin", "  zmknieci trm:2", "end", "ZAPIS - "};

const DateTime kMarch1{2026, 3, 1, 13, 45, 0};
const DateTime kMarch31{2026, 3, 31, 0, 0, 0};
const char* const kMarchReport = "26;3;1;26;3;31;1#o";

// "terminal kind" of every row left, in insertion order, with the days of a periodic report.
Strings RowsWithDays(const jobstest::JobsOnServer& f) {
  const auto day = [](const platform::db::Value& value) {
    if (const auto* date = std::get_if<DateTime>(&value)) {
      char text[16];
      std::snprintf(text, sizeof text, " %02d-%02d", date->month, date->day);
      return std::string(text);
    }
    return std::string();
  };
  Strings rows;
  for (const auto& row :
       f.database.Query("select terminal_id, poprawny, data_od, data_do from paragony",
                        {"terminal_id", "poprawny", "data_od", "data_do"})) {
    rows.push_back(std::to_string(std::get<std::int64_t>(row.at("TERMINAL_ID"))) + " " +
                   std::get<std::string>(row.at("POPRAWNY")) + day(row.at("DATA_OD")) +
                   day(row.at("DATA_DO")));
  }
  return rows;
}

// A report takes with it only the rows of its terminal that ask for the same report: the same
// kind and, for a periodic report, the same two days whatever their times; every other report
// row stays for its own job.
TEST(ReportJobsOnServerTest, AReportRemovesItsOwnRowAndItsTwinsOnly) {
  jobstest::JobsOnServer daily;
  daily.Insert(-100, 2, "Z", "POSNET", 1, 0);
  daily.Insert(-100, 2, "Z", "POSNET", 1, 1);  // the same report asked for again
  daily.Insert(-100, 2, "O", "POSNET", 1, 2, kMarch1, kMarch31);
  daily.Insert(-100, 3, "Z", "POSNET", 1, 0);
  daily.Insert(5, 2, "T", "POSNET", 1, 5);
  daily.jobs.ZamykanieDoby(1, 2, "POSNET", -100);
  ASSERT_TRUE(daily.printer.WaitForFrames(1, 2s));
  EXPECT_THAT(daily.FrameBodies(), ElementsAre("#r"));
  EXPECT_THAT(RowsWithDays(daily), ElementsAre("2 O 03-01 03-31", "3 Z", "2 T"));

  jobstest::JobsOnServer periodic;
  periodic.Insert(-100, 2, "O", "POSNET", 1, 0, kMarch1, kMarch31);
  periodic.Insert(-100, 2, "O", "POSNET", 1, 1, DateTime{2026, 3, 1, 0, 0, 0},
                  DateTime{2026, 3, 31, 23, 59, 59});  // the same days at other times
  periodic.Insert(-100, 2, "O", "POSNET", 1, 2, DateTime{2026, 1, 1, 0, 0, 0},
                  DateTime{2026, 1, 31, 0, 0, 0});
  periodic.Insert(-100, 2, "O", "POSNET", 1, 3, DateTime{2026, 3, 2, 0, 0, 0}, kMarch31);
  periodic.Insert(-100, 2, "O", "POSNET", 1, 4, kMarch1, DateTime{2026, 4, 1, 0, 0, 0});
  periodic.Insert(-100, 2, "O", "POSNET", 1, 5, DateTime{2025, 3, 1, 0, 0, 0},
                  DateTime{2025, 3, 31, 0, 0, 0});
  periodic.Insert(-100, 2, "Z", "POSNET", 1, 6);
  periodic.Insert(-100, 3, "O", "POSNET", 1, 0, kMarch1, kMarch31);
  periodic.jobs.RaportOkresowy(1, 2, "POSNET", kMarch1, kMarch31, -100);
  ASSERT_TRUE(periodic.printer.WaitForFrames(1, 2s));
  EXPECT_THAT(periodic.FrameBodies(), ElementsAre(kMarchReport));
  EXPECT_THAT(RowsWithDays(periodic),
              ElementsAre("2 O 01-01 01-31", "2 O 03-02 03-31", "2 O 03-01 04-01",
                          "2 O 03-01 03-31", "2 Z", "3 O 03-01 03-31"));
}

// Report rows queued together, taken by the poll: every requested report prints, and a request
// made twice prints once.
TEST(ReportJobsOnServerTest, EachQueuedReportPrintsOnceAndARepeatedOneOnce) {
  struct Report {
    const char* kind;
    platform::db::Value from, to;
  };
  const DateTime january1{2026, 1, 1, 0, 0, 0}, january31{2026, 1, 31, 0, 0, 0};
  const struct {
    const char* name;
    std::vector<Report> rows;  // in queue order
    Strings bodies;
  } cases[] = {
      {"a daily closing ahead of a periodic report",
       {{"Z", Null{}, Null{}}, {"O", kMarch1, kMarch31}},
       {"#r", kMarchReport}},
      {"periodic reports of two periods",
       {{"O", kMarch1, kMarch31}, {"O", january1, january31}},
       {kMarchReport, "26;1;1;26;1;31;1#o"}},
      {"a daily closing asked for twice", {{"Z", Null{}, Null{}}, {"Z", Null{}, Null{}}}, {"#r"}},
      {"a periodic report asked for twice",
       {{"O", kMarch1, kMarch31}, {"O", DateTime{2026, 3, 1, 8, 0, 0}, kMarch31}},
       {kMarchReport}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    jobstest::JobsOnServer f;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      f.Insert(-100, 2, c.rows[i].kind, "POSNET", 1, static_cast<std::int32_t>(i), c.rows[i].from,
               c.rows[i].to);
    }
    for (int tick = 0; tick < 3; ++tick) f.poll.TdrukTimer();
    EXPECT_TRUE(f.printer.WaitForFrames(c.bodies.size(), 2s));
    EXPECT_FALSE(f.printer.WaitForFrames(c.bodies.size() + 1, 300ms));
    EXPECT_EQ(f.FrameBodies(), c.bodies);
    EXPECT_THAT(f.Rows(), IsEmpty());
    EXPECT_THAT(f.boxes.Errors(), IsEmpty());
  }
}

TEST(ReportJobsOnServerTest, PeriodicReportSendsTheCalendarDatesAndKeepsTheOtherReports) {
  const struct {
    DateTime from;
    DateTime to;
    const char* body;
  } cases[] = {
      {{2026, 3, 1, 13, 45, 0}, {2026, 3, 31, 0, 0, 0}, "26;3;1;26;3;31;1#o"},
      {{1900, 1, 1, 23, 59, 59}, {9999, 12, 31, 12, 0, 0}, "00;1;1;99;12;31;1#o"},
      {{2026, 12, 31, 0, 0, 0}, {2026, 1, 1, 0, 0, 0}, "26;12;31;26;1;1;1#o"},  // sent unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    jobstest::JobsOnServer f;
    f.Insert(-100, 2, "O", "POSNET", 1, 0, c.from, c.to);
    f.Insert(-100, 2, "O", "POSNET", 1, 3, DateTime{2026, 5, 1, 0, 0, 0},
             DateTime{2026, 5, 31, 0, 0, 0});
    f.Insert(-100, 2, "Z", "POSNET", 1, 1);
    f.Insert(-100, 3, "O", "POSNET", 1, 0, DateTime{2026, 3, 1, 0, 0, 0},
             DateTime{2026, 3, 31, 0, 0, 0});
    f.poll.TdrukTimer();
    ASSERT_TRUE(f.printer.WaitForFrames(1, 2s));
    EXPECT_THAT(f.FrameBodies(), ElementsAre(c.body));
    EXPECT_THAT(f.Rows(), ElementsAre("2 O", "2 Z", "3 O"));  // May's report stays for its job
    EXPECT_EQ(f.LogFileLines(), kPrintedLog);
  }
}

// The DLE answers, in order; "" is silence. failReopening removes the port after the second
// request, so that the reopening before read 3 fails.
struct DleCase {
  const char* name;
  Strings answers;
  bool failReopening;
  std::size_t requests;
  bool printed;
};

// Test output names a case by its name, not by its bytes.
void PrintTo(const DleCase& c, std::ostream* os) {
  *os << c.name;
}

class DleOnSimulatorTest : public ::testing::TestWithParam<DleCase> {};

TEST_P(DleOnSimulatorTest, TheRowGoesOnlyWhenTheReportIsPrinted) {
  const DleCase& c = GetParam();
  jobstest::JobsOnServer f;
  f.Insert(-100, 2, "Z", "POSNET", 1, 0);
  for (const auto& answer : c.answers) f.printer.QueueDleAnswer(answer);
  std::thread remover;
  if (c.failReopening) {
    remover = std::thread([&f] {
      if (f.printer.WaitForStatusRequests(2, 30s)) std::filesystem::remove(f.printer.LinkPath());
    });
  }
  f.jobs.ZamykanieDoby(1, 2, "POSNET", -100);
  if (remover.joinable()) remover.join();

  EXPECT_EQ(f.printer.StatusRequests(), std::string(c.requests, '\x10'));
  EXPECT_EQ(f.printer.WaitForFrames(1, c.printed ? 2s : 200ms), c.printed);
  EXPECT_EQ(f.Rows().empty(), c.printed);
  EXPECT_EQ(f.LogFileLines(), c.printed ? kPrintedLog : Strings{});  // an abort logs nothing
  EXPECT_EQ(f.state.counters.PrintBusy.load(), 0);
  EXPECT_FALSE(f.link.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DleOnSimulatorTest,
    ::testing::Values(
        DleCase{"ready", {"\x71"}, false, 1, true},
        DleCase{"silentThenBusy", {"", "\x72"}, false, 2, false},
        DleCase{"noAnswerTwiceThenReadyAfterReopening", {"\xFF", "\xFF", "\x74"}, false, 3, true},
        DleCase{"fourthReadNeverDecides", {"\xFF", "\xFF", "\xFF", "\x70"}, false, 4, false},
        DleCase{"reopeningFails", {"\xFF", "\xFF"}, true, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportJobsOnServerTest, Posnet3InAnyCaseSkipsThePreCheck) {
  jobstest::JobsOnServer f;
  f.Insert(-100, 2, "Z", "PoSnEt3", 1, 0);
  f.printer.SetBehaviour(simulator::Behaviour::kSilent);
  f.poll.TdrukTimer();
  ASSERT_TRUE(f.printer.WaitForFrames(1, 2s));
  EXPECT_THAT(f.FrameBodies(), ElementsAre("#r"));
  EXPECT_THAT(f.printer.StatusRequests(), IsEmpty());
  EXPECT_THAT(f.Rows(), IsEmpty());
}

// COM9 does not exist; 257 would wrap to COM1, where the printer is, in an 8-bit port number.
TEST(ReportJobsOnServerTest, APortThatWillNotOpenKeepsTheRowAndFreesTheGuard) {
  for (const std::int32_t port : {9, 0, -1, 257, 256}) {
    SCOPED_TRACE(port);
    jobstest::JobsOnServer f;
    f.Insert(-100, 2, "Z", "POSNET", port, 0);
    f.poll.TdrukTimer();
    EXPECT_EQ(f.LogFileLines(),
              (Strings{"**Blad otwarcia portu:" + std::to_string(port), "end", "ZAPIS - "}));
    EXPECT_THAT(f.Rows(), ElementsAre("2 Z"));
    EXPECT_EQ(f.state.counters.PrintBusy.load(), 0);
    EXPECT_THAT(f.printer.StatusRequests(), IsEmpty());
    EXPECT_THAT(f.boxes.Errors(), IsEmpty());
  }
}

TEST(ReportJobsOnServerTest, WhileAnotherJobPrintsTheRowStaysQueued) {
  for (const bool logging : {true, false}) {
    SCOPED_TRACE(logging);
    jobstest::JobsOnServer f;
    f.log.SetEnabled(logging);
    f.Insert(-100, 2, "Z", "POSNET", 1, 0);
    f.state.counters.PrintBusy = 1;
    f.poll.TdrukTimer();
    EXPECT_EQ(f.LogFileLines(), logging ? (Strings{"--trwa drukowanie", "ZAPIS - "}) : Strings{});
    EXPECT_THAT(f.Rows(), ElementsAre("2 Z"));
    EXPECT_EQ(f.state.counters.PrintBusy.load(), 1);
    EXPECT_THAT(f.printer.StatusRequests(), IsEmpty());
  }
}

// Each daily closing is a record in the printer's write-once fiscal memory: a row must give one
// report, never one a tick. A trigger that refuses the deletion stands for a lock, a trigger or
// missing rights.
// A row whose removal the database refuses waits beside the queue: tried once, said once, tried
// again only after its pause, and printed once the removal succeeds.
TEST(ReportJobsOnServerTest, AFailedDeletionPrintsNothingKeepsTheRowAndIsShownOnce) {
  jobstest::JobsOnServer f;
  f.database.Execute("create exception paragony_kept 'job rows are kept'");
  f.database.Execute(
      "create trigger paragony_keep for paragony before delete as begin exception paragony_kept; "
      "end");
  f.Insert(-100, 2, "Z", "POSNET", 1, 0);
  for (int tick = 0; tick < 3; ++tick) f.poll.TdrukTimer();
  EXPECT_THAT(f.FrameBodies(), IsEmpty());
  EXPECT_THAT(f.Rows(), ElementsAre("2 Z"));
  EXPECT_EQ(f.LogFileLines(),
            (Strings{"begin", "  NIEUDANE USTAWIENIE/USUWANIE", "end", "ZAPIS - "}));
  ASSERT_EQ(f.boxes.Errors().size(), 1u);
  EXPECT_THAT(f.boxes.Errors()[0], ::testing::HasSubstr("job rows are kept"));

  f.database.Execute("drop trigger paragony_keep");
  f.poll.TdrukTimer();  // its pause is not over yet
  EXPECT_THAT(f.FrameBodies(), IsEmpty());
  f.pollClock.offset = server::Poll::kRemovalRetryPause;
  for (int tick = 0; tick < 3; ++tick) f.poll.TdrukTimer();
  ASSERT_TRUE(f.printer.WaitForFrames(1, 2s));
  EXPECT_THAT(f.FrameBodies(), ElementsAre("#r"));
  EXPECT_THAT(f.Rows(), IsEmpty());
}

// The point-of-sale side's contract says -100; a report row that breaks it must still be printed
// once and go, not printed at every tick for ever.
TEST(ReportJobsOnServerTest, AReportRowWithAnotherOrderIdIsPrintedOnceAndRemoved) {
  jobstest::JobsOnServer f;
  f.Insert(0, 2, "Z", "POSNET", 1, 0);
  f.Insert(17, 2, "O", "POSNET", 1, 1, DateTime{2026, 3, 1, 0, 0, 0},
           DateTime{2026, 3, 31, 0, 0, 0});
  f.Insert(0, 3, "Z", "POSNET", 1, 0);
  for (int tick = 0; tick < 4; ++tick) f.poll.TdrukTimer();
  ASSERT_TRUE(f.printer.WaitForFrames(2, 2s));
  EXPECT_THAT(f.FrameBodies(), ElementsAre("#r", "26;3;1;26;3;31;1#o"));
  EXPECT_THAT(f.Rows(), ElementsAre("3 Z"));
  EXPECT_THAT(f.boxes.Errors(), IsEmpty());
}

}  // namespace
