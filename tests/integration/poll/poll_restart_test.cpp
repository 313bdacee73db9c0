// The database server stopped and started again while the poll runs.
#include <gtest/gtest.h>

#include "server/date_time_text.h"
#include "tests/integration/poll/poll_fixture.h"

namespace {

TEST(PollRestartTest, EachFailingTickLogsOneLineThenTheQueueIsServedAgain) {
  polltest::PollOnServer fixture;
  fixture.Insert("-100, 2, 'Z', 'POSNET', 1, 0, null, null");
  // One tick with the server up starts the queued row, so the poll is known to work before the
  // outage.
  fixture.poll.TdrukTimer();
  ASSERT_EQ(fixture.jobs.started.size(), 1u);

  testsupport::StopServer();
  // Each tick while the server is down adds exactly one log line, timed by the fake clock, and
  // starts no job.
  for (int tick = 0; tick < 3; ++tick) fixture.poll.TdrukTimer();
  EXPECT_EQ(fixture.log, std::vector<std::string>(3, server::LongTimeText(fixture.clock.Now()) +
                                                         " ---Brak polaczenia z baza---"));
  EXPECT_EQ(fixture.jobs.started.size(), 1u);

  testsupport::StartServer();
  // Once the server is back, one tick serves the row that is still queued, with no new log line
  // and no error box.
  fixture.poll.TdrukTimer();
  EXPECT_EQ(fixture.jobs.started.size(), 2u);
  EXPECT_EQ(fixture.log.size(), 3u);
  EXPECT_TRUE(fixture.boxes.Errors().empty());
}

}  // namespace
