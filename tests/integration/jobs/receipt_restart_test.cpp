// The database server stopped in the middle of a fiscal receipt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/integration/jobs/jobs_fixture.h"

namespace {

using namespace std::chrono_literals;

// A receipt that the printer has started must end in the printer, printed or cancelled: one left
// open spoils the next receipt. Everything the receipt needs is read before its first command, so
// the server's loss after the first line no longer cuts it short.
TEST(ReceiptRestartTest, TheServerLostAfterTheFirstLineLeavesNoReceiptOpen) {
  jobstest::JobsOnServer f(testsupport::TestDatabase::Contents::kSampleData, {});
  f.state.settings.CommandDelay = 300;  // time for the server to go while lines are sent
  f.Insert(1001, 2, "T", "POSNET", 1, 0);
  std::promise<void> firstLine;
  bool seen = false;
  f.printer.SetFrameObserver([&](const simulator::ReceivedFrame& frame) {
    if (!seen && frame.body.rfind("trline", 0) == 0) {
      seen = true;
      firstLine.set_value();
    }
  });
  std::thread stopper([&] {
    if (firstLine.get_future().wait_for(30s) == std::future_status::ready) {
      testsupport::StopServer();
    }
  });
  try {
    f.jobs.WydrukFiskalny(1001, 1, 2, 0, "POSNET");
  } catch (const std::exception&) {
    // Freeing the job's transaction on a dead connection may fail; the printer is what counts.
  }
  stopper.join();
  testsupport::StartServer();

  ASSERT_TRUE(seen);
  const auto bodies = f.FrameBodies();
  ASSERT_FALSE(bodies.empty());
  const auto ended = std::find_if(bodies.begin(), bodies.end(), [](const std::string& body) {
    return body.rfind("trend", 0) == 0 || body.rfind("prncancel", 0) == 0;
  });
  EXPECT_NE(ended, bodies.end()) << "the receipt was left open";
  EXPECT_EQ(std::count_if(bodies.begin(), bodies.end(),
                          [](const std::string& b) { return b.rfind("trline", 0) == 0; }),
            5);
  EXPECT_FALSE(f.link.IsOpen());
  EXPECT_EQ(f.state.counters.PrintBusy.load(), 0);
}

}  // namespace
