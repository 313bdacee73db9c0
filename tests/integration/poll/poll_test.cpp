// The poll's selection against a real point-of-sale database.
#include <gtest/gtest.h>

#include "tests/integration/poll/poll_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Rows of the poll's own terminal go by kolejka first, so in the second case Z with kolejka 1
// beats T with 2. On equal kolejka O beats T (first case) and T beats Z (third case). The third
// case also skips a kolejka-0 row of terminal 7 and a kolejka-0 row of kind N.
TEST(PollOnServerTest, TakesTheFirstRowByQueueOrderThenKindOfItsOwnTerminalOnly) {
  const struct {
    Strings rows;
    std::string first;
  } cases[] = {
      {{"1, 2, 'T', 'POSNET', 1, 0, null, null",
        "-100, 2, 'O', 'POSNET', 1, 0, '2026-03-01 13:45', '2026-03-31'"},
       "O 1 2 POSNET 2026-03-01 13:45:00 2026-03-31 00:00:00"},
      {{"1, 2, 'T', 'POSNET', 1, 2, null, null", "-100, 2, 'Z', 'POSNET', 3, 1, null, null"},
       "Z 3 2 POSNET"},
      {{"1, 2, 'T', 'POSNET', 1, 1, null, null", "-100, 2, 'Z', 'POSNET', 3, 1, null, null",
        "-100, 7, 'Z', 'POSNET', 3, 0, null, null", "5, 2, 'N', 'POSNET', 3, 0, null, null"},
       "T 1 1 2 1 POSNET"},  // other terminals and kind N are never taken
  };
  for (const auto& c : cases) {
    polltest::PollOnServer fixture;
    for (const auto& row : c.rows) fixture.Insert(row);
    fixture.poll.TdrukTimer();
    // The first row's values name the failing case in the message.
    EXPECT_EQ(fixture.jobs.started, Strings{c.first}) << c.rows.front();
    EXPECT_TRUE(fixture.boxes.Errors().empty());
  }
}

// The recording jobs delete nothing, so both ticks take the same kolejka-0 row at port 1 and both
// rows remain.
TEST(PollOnServerTest, OneRowPerTickAndRowsStayUntilAJobRemovesThem) {
  polltest::PollOnServer fixture;
  fixture.Insert("-100, 2, 'Z', 'POSNET', 1, 0, null, null");
  fixture.Insert("-100, 2, 'Z', 'POSNET', 2, 1, null, null");
  fixture.poll.TdrukTimer();
  fixture.poll.TdrukTimer();
  EXPECT_EQ(fixture.jobs.started, (Strings{"Z 1 2 POSNET", "Z 1 2 POSNET"}));
  EXPECT_EQ(fixture.database.Query("select port from paragony", {"port"}).size(), 2u);
}

TEST(PollOnServerTest, RowsWithNullsArePassedOverOnceAndKept) {
  polltest::PollOnServer fixture;
  fixture.Insert("1, 2, 'T', 'POSNET', 1, null, null, null");  // Null kolejka sorts first
  fixture.Insert("-100, 2, 'O', 'POSNET', 1, 0, '2026-03-01', null");
  fixture.Insert("-100, 2, 'Z', null, 1, 0, null, null");
  fixture.Insert("-100, null, 'Z', 'POSNET', 1, 0, null, null");  // another terminal's
  fixture.Insert("-100, 2, 'Z', 'POSNET', 4, 1, null, null");
  // Each tick passes over the rows with a null field, starts the kolejka-1 row at port 4 and adds
  // one log line; none of the five rows is deleted.
  for (int tick = 0; tick < 3; ++tick) fixture.poll.TdrukTimer();
  EXPECT_EQ(fixture.jobs.started, Strings(3, "Z 4 2 POSNET"));
  EXPECT_EQ(fixture.log.size(), 3u);
  EXPECT_EQ(fixture.database.Query("select port from paragony", {"port"}).size(), 5u);
  EXPECT_TRUE(fixture.boxes.Errors().empty());
}

TEST(PollOnServerTest, AMissingJobTableOrATerminalIdThatIsNoNumberFailsTheTickOnce) {
  polltest::PollOnServer fixture;
  fixture.state.settings.TerminalId = "";
  // The empty terminal id fails its conversion on both ticks, yet only one error box appears.
  fixture.poll.TdrukTimer();
  fixture.poll.TdrukTimer();
  EXPECT_EQ(fixture.boxes.Errors(), Strings{"'' is not a valid integer value"});

  polltest::PollOnServer missingTable;
  missingTable.database.Execute("drop table paragony");
  // Without the job table, the tick's single error box names PARAGONY.
  missingTable.poll.TdrukTimer();
  ASSERT_EQ(missingTable.boxes.Errors().size(), 1u);
  EXPECT_NE(missingTable.boxes.Errors()[0].find("PARAGONY"), std::string::npos);
}

}  // namespace
