// What the link does once its clock's pauses are interrupted (a stop that ends the running job at
// once): nothing waits for the printer any more, and a receipt gets no further frame.
#include <gtest/gtest.h>

#include <string>

#include "link_fixture.h"
#include "printer/receipt_commands.h"
#include "printer/vat_rates.h"

namespace printer {
namespace {

// Interrupts the fixture's clock at its n-th pause (0: before anything runs).
void InterruptAtPause(LinkFixture& f, int n) {
  if (n == 0) f.clock.Interrupt();
  f.clock.on_sleep = [&f, n, pauses = 0](int ms) mutable {
    f.events.push_back("<pause " + std::to_string(ms) + ">");
    if (++pauses == n) f.clock.Interrupt();
  };
}

TEST(InterruptedLink, AStatusReadEndsAtOnceAsASilentPrinters) {
  const struct {
    const char* name;
    int interruptAt;
    std::string waiting;  // bytes that wait, failing reads keep them there
    int queueQueries;
    std::size_t requests;
  } cases[] = {
      {"before the read: no request", 0, "", 0, 0},
      {"while waiting for the first byte", 5, "", 4, 1},
      {"while the answer will not read", 3, "\x70", 1, 1},
  };
  for (const auto& c : cases) {
    LinkFixture f;
    f.port.input = c.waiting;
    f.port.failing_reads = 1000;
    InterruptAtPause(f, c.interruptAt);
    EXPECT_EQ(f.link.ReadEnqStatus(), 255) << c.name;
    EXPECT_EQ(f.port.queue_queries, c.queueQueries) << c.name;
    EXPECT_EQ(f.port.writes.size(), c.requests) << c.name;
    EXPECT_EQ(f.clock.Sleeps().size(), static_cast<std::size_t>(c.interruptAt)) << c.name;
  }
}

TEST(InterruptedLink, TheRateQueryGivesUpAtOnce) {
  LinkFixture f;
  InterruptAtPause(f, 2);
  std::string rates = "untouched";
  EXPECT_THROW(ReadVatRates(f.link, rates), PrinterError);
  EXPECT_EQ(f.clock.Sleeps().size(), 2u);
  EXPECT_EQ(rates, "untouched");
}

// The end of a receipt tells whether its last frame went out: a receipt without it is still open.
TEST(InterruptedLink, TheEndOfAReceiptSendsNoFrameAfterTheInterrupt) {
  const struct {
    const char* name;
    std::uint32_t discount;
    int interruptAt;
    bool ended;
    std::vector<std::string> events;
  } cases[] = {
      {"before the end", 0, 0, false, {}},
      {"after the discount", 1000, 1, false, {"trdiscntbill\trd1\trp1000\t", "<pause 10>"}},
      {"after the payment",
       1000,
       2,
       false,
       {"trdiscntbill\trd1\trp1000\t", "<pause 10>", "trpayment\tty0\twa1111\tre0\t",
        "<pause 10>"}},
      {"not interrupted",
       0,
       -1,
       true,
       {"trpayment\tty0\twa1234\tre0\t", "<pause 10>", "trend\tto1234\tfp1234\t"}},
  };
  for (const auto& c : cases) {
    LinkFixture f;
    InterruptAtPause(f, c.interruptAt);
    EXPECT_EQ(EndReceipt(f.link, 1234, c.discount), c.ended) << c.name;
    EXPECT_EQ(f.events, c.events) << c.name;
  }
}

}  // namespace
}  // namespace printer
