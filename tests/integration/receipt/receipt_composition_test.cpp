// The VAT rates, the printer's rate table and the receipt composition with the sample database on
// the test server, the real serial layer and clock, and the simulated printer.
#include "server/receipt_composition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/clock/clock.h"
#include "platform/desktop/main_thread.h"
#include "platform/serial/serial_port.h"
#include "printer/printer_link.h"
#include "server/log.h"
#include "server/log_view.h"
#include "server/operator_right.h"
#include "server/rate_letters.h"
#include "tests/fakes/fake_error_popup.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/temp_folder.h"
#include "tests/support/test_database.h"
#include "tools/simulator/printer_simulator.h"

namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

// Order composition as the fiscal receipt job runs it, on COM1 of a private folder.
class ReceiptOnServer {
 public:
  // Sets FISKALNA_COM_DIR before Compose opens COM1, so the port resolves inside the private
  // folder where the simulator listens. The database connection is opened once for all of a test's
  // compositions.
  ReceiptOnServer() {
    setenv("FISKALNA_COM_DIR", folder.Path().c_str(), 1);
    POS1->Connect();
    settings.RoundingThreshold = 4;
  }

  // Opens COM1, builds a job on the database, reads the VAT rates from the job's query data set
  // and, only for models whose rule is the printer's table, queries the printer's rate table; then
  // composes the receipt of the order. The port is closed whatever end the composition reports, so
  // the link is shut after every call.
  server::ReceiptEnd Compose(const std::string& model, std::int32_t ordersId) {
    EXPECT_TRUE(link.ConnectPrinter(1));
    server::PrintJobContext job(link, *POS1, log, clock, 1, model, 2);
    const server::VatRates vat = server::ReadDatabaseVatRates(job.dataSet(server::kQueryDataSet));
    std::optional<server::PrinterRates> printerRates;
    if (server::RateLetterRuleFor(model) == server::RateLetterRule::kPrinterTable) {
      printerRates = server::ReadPrinterRateTable(link);
    }
    const server::ReceiptEnd end =
        server::ComposeReceipt(job, {ordersId, settings, vat, printerRates, popup});
    link.CloseComPort();
    return end;
  }

  // The frame bodies the printer got, once `count` of them have arrived; the rate query left out.
  Strings FrameBodies(std::size_t count) const {
    // The count includes the rate query's frame: for POSNET and order 1001 it waits for 9 frames
    // and returns 8 bodies, but for ELZAB's 6 frames it returns all 6. On a timeout the
    // expectation fails, and the bodies that did arrive are still returned.
    EXPECT_TRUE(printer.WaitForFrames(count, 3s));
    Strings bodies;
    for (const auto& frame : printer.Frames()) {
      if (frame.body != "vatget\t") bodies.push_back(frame.body);
    }
    return bodies;
  }

  // Members are built in the order written: the folder before the simulator that takes its path,
  // the test database before the connection made from its parameters, the port before the link
  // that uses it, and the view and main thread before the log.
  fakes::TempFolder folder;
  testsupport::TestDatabase database;
  std::unique_ptr<platform::db::Database> POS1 =
      platform::db::NewFirebirdDatabase(database.Params());
  simulator::PrinterSimulator printer{folder.Path().string(), 1};
  std::unique_ptr<platform::SerialPort> port = platform::MakeTtySerialPort();
  platform::Clock& clock = platform::SystemClock();
  fakes::FakeMessageBoxes boxes;
  printer::PrinterLink link{*port, clock, boxes};
  server::MemoryLogView view;
  platform::DirectMainThread mainThread;
  server::Log log{view, mainThread, [] {}, true};
  server::Settings settings;
  fakes::FakeErrorPopup popup;
};

// Builds the expected body of one article frame, each field a two-letter tag and its value, closed
// by a tab. For example, Line("Sernik", '2', 1600, "1") gives
// "trline\tnaSernik\tvt2\tpr1600\til1\trd1\trp1\t".
std::string Line(const std::string& name, char vt, int price, const std::string& quantity) {
  return "trline\tna" + name + "\tvt" + vt + "\tpr" + std::to_string(price) + "\til" + quantity +
         "\trd1\trp1\t";
}

// Order 1001: operator 1 may keep the drawer shut; the articles in ora_id order, without the
// comment row and the voided one; names in the printer's code page.
TEST(ReceiptOnServerTest, PosnetPrintsOrder1001LineByLine) {
  ReceiptOnServer f;
  EXPECT_EQ(f.Compose("POSNET", 1001), server::ReceiptEnd::kComposed);
  // ElementsAre also checks the order: the start, five articles, payment and end.
  EXPECT_THAT(f.FrameBodies(9),
              ElementsAre("trinit\tbmT\t", Line("\xA1urek staropolski", '1', 1650, "2"),
                          Line("Pierogi z kapust\x86 i grzybami", '1', 2700, "1"),
                          Line("Piwo \xA1ywiec 0,5 l", '0', 1300, "2"),
                          Line("Woda \xA6r\xA2"
                               "dlana gazowana",
                               '0', 750, "1"),
                          Line("Sernik", '2', 1600, "1"), "trpayment\tty0\twa10950\tre0\t",
                          "trend\tto10950\tfp10950\t"));
  // The view logs each article as the order number, a dash, the name and "|quantity", each after a
  // "-tr ln:1" line. The same names differ in bytes from the frames, since the frames hold the
  // printer's code page.
  EXPECT_THAT(f.view.ShownLines(),
              ElementsAre("-tr start", "-tr ln:1", "  1001-\xAFurek staropolski|2", "-tr ln:1",
                          "  1001-Pierogi z kapust\xB9 i grzybami|1", "-tr ln:1",
                          "  1001-Piwo \xAFywiec 0,5 l|2", "-tr ln:1",
                          "  1001-Woda \x9Fr\xF3"
                          "dlana gazowana|1",
                          "-tr ln:1", "  1001-Sernik|1"));
}

// Order 1002: the deliverer (operator 1) is the person; 1.5 portions, the exempt rate, and a bill
// discount of 10 percent passed whole to ELZAB printers.
TEST(ReceiptOnServerTest, ElzabPrintsOrder1002WithTheExemptLetterAndTheWholeBillDiscount) {
  ReceiptOnServer f;
  EXPECT_EQ(f.Compose("elzab", 1002), server::ReceiptEnd::kComposed);
  EXPECT_THAT(f.FrameBodies(6),
              ElementsAre("trinit\tbmT\t",
                          Line("Go\x92\x86"
                               "bki w sosie pomidorowym",
                               '1', 2400, "1.5"),
                          Line("Kompot z wi\x9Eni", 'Z', 900, "2"), "trdiscntbill\trd1\trp10\t",
                          "trpayment\tty0\twa5395\tre0\t", "trend\tto5395\tfp5395\t"));
}

TEST(ReceiptOnServerTest, KorvalMergesOrder1002ByVatRate) {
  ReceiptOnServer f;
  f.settings.MergeByVat = true;
  f.settings.MergeItems = true;
  EXPECT_EQ(f.Compose("KORVAL", 1002), server::ReceiptEnd::kComposed);
  const Strings bodies = f.FrameBodies(5);
  ASSERT_EQ(bodies.size(), 5u);
  // Only the first two bodies are merged lines, and their order is not checked; the discount,
  // payment and end follow in a fixed order.
  EXPECT_THAT(Strings(bodies.begin(), bodies.begin() + 2),
              UnorderedElementsAre(Line("Us\x92uga gastronomiczana 8", '2', 3600, "1000"),
                                   Line("Us\x92uga gastronomiczana 0", '9', 1800, "1000")));
  EXPECT_THAT(Strings(bodies.begin() + 2, bodies.end()),
              ElementsAre("trdiscntbill\trd1\trp1000\t", "trpayment\tty0\twa4860\tre0\t",
                          "trend\tto4860\tfp4860\t"));
}

TEST(ReceiptOnServerTest, MergedItemsSumTheirQuantities) {
  ReceiptOnServer f;
  f.settings.MergeItems = true;
  // A second row for an article that order 1002 already holds twice, at the same price and rate:
  // merged, its quantities add up, 2 + 1 = 3, on one line at 900.
  f.database.Execute(
      "insert into d_ord_articles (ora_id, ORDERS_ID, ORA_IS_ARTICLE, ORA_VOIDED, ora_name, "
      "ora_num, ora_price, ora_discount, ora_sum_rap, vat_id) values (10, 1002, 1, 0, :name, 1, "
      "9.00, 0, 9.00, 4)",
      {{"name", std::string("Kompot z wi\x9C"
                            "ni")}});
  EXPECT_EQ(f.Compose("POSNET2", 1002), server::ReceiptEnd::kComposed);
  EXPECT_THAT(f.FrameBodies(7), ::testing::Contains(Line("Kompot z wi\x9Eni", '3', 900, "3")));
}

// The printer lacks 5 percent: the receipt of order 1001 is cancelled at "Sernik".
TEST(ReceiptOnServerTest, ARateMissingInThePrinterCancelsTheReceipt) {
  ReceiptOnServer f;
  // With the receipt cancelled at "Sernik", the fifth article, the printer gets the start, the
  // four articles before it and the cancel: 6 bodies, 7 frames with the rate query.
  f.printer.SetRates({23, 8, 0, 0, 0, 0, 0});
  EXPECT_EQ(f.Compose("POSNET", 1001), server::ReceiptEnd::kMissingRate);
  const Strings bodies = f.FrameBodies(7);
  ASSERT_EQ(bodies.size(), 6u);
  EXPECT_EQ(bodies.back(), "prncancel\t");
  EXPECT_THAT(f.popup.shown, ElementsAre("Stawka 5% nie wyst\xEApuje w urz\xB9"
                                         "dzeniu fiskalnym."));
  EXPECT_FALSE(f.link.IsOpen());
}

TEST(ReceiptOnServerTest, OperatorRightsOfTheSampleOperators) {
  ReceiptOnServer f;
  auto transaction = f.POS1->NewTransaction();
  // Of the four combinations asked on one transaction, only operator 1 with the arguments 1 and 7
  // gets "T".
  EXPECT_EQ(server::oddajprawo(*transaction, 1, 7, 1), "T");
  EXPECT_EQ(server::oddajprawo(*transaction, 1, 7, 2), "F");
  EXPECT_EQ(server::oddajprawo(*transaction, 1, 5, 1), "F");
  EXPECT_EQ(server::oddajprawo(*transaction, 1, 7, 99), "F");
}

}  // namespace
