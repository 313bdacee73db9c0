/*
 * Checks the receipt and report command builders through a LinkFixture, which records the bodies
 * each call sends and its pauses as events in order. The cases cover the tab-separated receipt
 * fields, the bounds on name and body lengths, rate letters, payment rounding, and the text
 * changes made before sending.
 */
#include <gtest/gtest.h>

#include <functional>

#include "link_fixture.h"
#include "printer/receipt_commands.h"
#include "printer/report_commands.h"

namespace printer {
namespace {

using Events = std::vector<std::string>;
// The event the fixture records for a pause of 10.
const std::string kPause = "<pause 10>";

struct CommandCase {
  const char* name;
  std::function<void(PrinterLink&)> command;
  Events expected;  // bodies and pauses, in order
};

// Each case gets a fresh fixture, so no events carry over from the one before.
void ExpectCommands(const std::vector<CommandCase>& cases) {
  for (const auto& c : cases) {
    LinkFixture f;
    c.command(f.link);
    EXPECT_EQ(f.events, c.expected) << c.name;
  }
}

// A 35-character name; kName45 adds ten more, to reach past the bounds of both line commands.
const std::string kName35 = "Zupa pomidorowa z makaronem i smiet";
const std::string kName45 = kName35 + "ana z kopr";

TEST(ReceiptCommands, SendTheirBodiesAndPauses) {
  // Rate letters A to G become 0 to 6. A plain line cuts its name to 29 characters and sends rd1
  // and rp1, while the discount line keeps up to 39 and sends the discount only when it is above
  // zero. Each line follows a pause, and the end pays what is left after a bill discount: 1234
  // less 1000 gives 1111.
  ExpectCommands({
      {"drawer", [](PrinterLink& l) { OpenDrawer(l); }, {"opendrwr\t"}},
      {"begin", [](PrinterLink& l) { BeginReceipt(l); }, {"trinit\tbmT\t"}},
      {"cancel", [](PrinterLink& l) { CancelReceipt(l); }, {"prncancel\t"}},
      {"line cuts name to 29, constant discount fields",
       [](PrinterLink& l) { SendReceiptLine(l, kName35, "0.5", 'C', 1250); },
       {kPause, "trline\tna" + kName35.substr(0, 29) + "\tvt2\tpr1250\til0.5\trd1\trp1\t"}},
      {"line ignores nothing of a negative price",
       [](PrinterLink& l) { SendReceiptLine(l, "Rabat", "1", 'G', -300); },
       {kPause, "trline\tnaRabat\tvt6\tpr-300\til1\trd1\trp1\t"}},
      {"Polish letters go out in Mazovia, TAB becomes a blank",
       [](PrinterLink& l) { SendReceiptLine(l, "\xBFur\tek \xA3", "2", 'A', 900); },
       {kPause, "trline\tna\xA7ur ek \x9C\tvt0\tpr900\til2\trd1\trp1\t"}},
      {"discount line keeps 35 characters and sends the discount",
       [](PrinterLink& l) { SendReceiptLineDiscount(l, kName35, "1", 'B', 500, 250); },
       {kPause, "trline\tna" + kName35 + "\tvt1\tpr500\til1\trd1\trp250\t"}},
      {"discount line cuts 45 to 39, no discount fields at 0",
       [](PrinterLink& l) { SendReceiptLineDiscount(l, kName45, "1", 'B', 500, 0); },
       {kPause, "trline\tna" + kName45.substr(0, 39) + "\tvt1\tpr500\til1\t"}},
      {"negative discount sends no discount fields",
       [](PrinterLink& l) { SendReceiptLineDiscount(l, "X", "1", 'D', 1, -5); },
       {kPause, "trline\tnaX\tvt3\tpr1\til1\t"}},
      {"end without bill discount",
       [](PrinterLink& l) { EndReceipt(l, 1234, 0); },
       {"trpayment\tty0\twa1234\tre0\t", kPause, "trend\tto1234\tfp1234\t"}},
      {"end with 10 % bill discount",
       [](PrinterLink& l) { EndReceipt(l, 1234, 1000); },
       {"trdiscntbill\trd1\trp1000\t", kPause, "trpayment\tty0\twa1111\tre0\t", kPause,
        "trend\tto1111\tfp1111\t"}},
  });
}

TEST(ReceiptCommands, PaymentValueRoundsHalvesToEven) {
  // The discount is in hundredths of a percent: 1005 at 5000 is 502.5, which goes down to the even
  // 502, and 1015 gives 507.5, which goes up to 508; a zero discount keeps even the largest 32-bit
  // value whole.
  EXPECT_EQ(PaymentValue(1005, 5000), 502);
  EXPECT_EQ(PaymentValue(1015, 5000), 508);
  EXPECT_EQ(PaymentValue(1234, 1000), 1111);
  EXPECT_EQ(PaymentValue(4294967295u, 0), 4294967295);
}

TEST(ReceiptCommands, RateLettersOutsideAToG) {
  // Letters A to G become the digits 0 to 6, other printable characters pass as they are, and NUL
  // and TAB give nothing.
  const std::pair<char, const char*> cases[] = {
      {'A', "0"}, {'G', "6"}, {'1', "1"}, {'9', "9"}, {'Z', "Z"}, {'\0', ""}, {'\t', ""},
  };
  for (const auto& [letter, value] : cases) EXPECT_EQ(RateDigit(letter), value) << int(letter);
}

TEST(ReportCommands, SendTheirBodies) {
  // The fixed bytes of the payment label that each end body carries before the payment name.
  const std::string payment =
      "P\x92"
      "atno\x9E\x8D: ";
  // Report bodies are numbers separated by semicolons followed by a command code; text lines keep
  // their Windows-1250 bytes, turn CR into a blank and add the amount with two decimals, and
  // periodic reports send two-digit years.
  ExpectCommands({
      {"begin", [](PrinterLink& l) { NonFiscalBegin(l, 25); }, {"0;25;1$w"}},
      {"line 255", [](PrinterLink& l) { NonFiscalLine255(l, 25); }, {"25;255$w"}},
      {"line 254", [](PrinterLink& l) { NonFiscalLine254(l, 25); }, {"25;254;1$w"}},
      {"text line keeps Windows-1250",
       [](PrinterLink& l) { NonFiscalTextLine(l, 25, 3, " 2x \xBFurek", 7.5); },
       {"25;3$w 2x \xBFurek\r7.50 PLN\r"}},
      {"text line CR becomes a blank",
       [](PrinterLink& l) { NonFiscalTextLine(l, 25, 4, "a\rb", -3); },
       {"25;4$wa b\r-3.00 PLN\r"}},
      {"end",
       [](PrinterLink& l) { NonFiscalEnd(l, 25, 1207, "KREDYT"); },
       {"1;25;0;3$wTranzakcja nr: 1207\r \r" + payment + "KREDYT\r"}},
      {"end with empty payment",
       [](PrinterLink& l) { NonFiscalEnd(l, 25, 1, ""); },
       {"1;25;0;3$wTranzakcja nr: 1\r \r" + payment + "\r"}},
      {"daily", [](PrinterLink& l) { DailyReport(l); }, {"#r"}},
      {"periodic",
       [](PrinterLink& l) { PeriodicReport(l, 2005, 3, 1, 2005, 3, 31); },
       {"05;3;1;05;3;31;1#o"}},
      {"periodic across years",
       [](PrinterLink& l) { PeriodicReport(l, 2012, 11, 5, 2013, 1, 10); },
       {"12;11;5;13;1;10;1#o"}},
  });
}

TEST(CommandBodies, LongValuesAreShortenedToThe248CharacterBound) {
  LinkFixture f;
  // A 300-character quantity, text or payment name pushes each body past the bound, so the long
  // value is cut while the fixed tail after it stays whole, and no message is shown for it.
  const std::string long_text(300, 'q');
  SendReceiptLine(f.link, "Kawa", long_text, 'A', 100);
  SendReceiptLineDiscount(f.link, "Kawa", long_text, 'A', 100, 0);
  NonFiscalTextLine(f.link, 25, 3, long_text, 12.5);
  NonFiscalEnd(f.link, 25, 1, long_text);
  std::vector<std::string> bodies;
  for (const auto& e : f.events) {
    if (e != kPause) bodies.push_back(e);
  }
  ASSERT_EQ(bodies.size(), 4u);
  for (const auto& body : bodies) EXPECT_EQ(body.size(), 248u) << body.substr(0, 12);
  EXPECT_TRUE(bodies[0].ends_with("qq\trd1\trp1\t"));
  EXPECT_TRUE(bodies[1].ends_with("qq\t"));
  EXPECT_TRUE(bodies[2].ends_with("qq\r12.50 PLN\r"));
  EXPECT_TRUE(bodies[3].ends_with("qq\r"));
  EXPECT_TRUE(f.boxes.Messages().empty());
}

TEST(CommandBodies, EveryControlByteOfATextGoesOutAsABlank) {
  using TextCommand = std::function<void(PrinterLink&, const std::string&)>;
  const std::pair<const char*, TextCommand> commands[] = {
      {"line name",
       [](PrinterLink& l, const std::string& t) { SendReceiptLine(l, t, "1", 'A', 1); }},
      {"line quantity",
       [](PrinterLink& l, const std::string& t) { SendReceiptLine(l, "Kawa", t, 'A', 1); }},
      {"discount line name",
       [](PrinterLink& l, const std::string& t) { SendReceiptLineDiscount(l, t, "1", 'A', 1, 5); }},
      {"discount line quantity",
       [](PrinterLink& l, const std::string& t) {
         SendReceiptLineDiscount(l, "Kawa", t, 'A', 1, 5);
       }},
      {"text line",
       [](PrinterLink& l, const std::string& t) { NonFiscalTextLine(l, 25, 3, t, 1); }},
      {"payment name", [](PrinterLink& l, const std::string& t) { NonFiscalEnd(l, 25, 1, t); }},
  };
  // Each command is first run with a blank between the letters, and each byte below 0x20 in its
  // place must lead to the same port writes.
  for (const auto& [name, command] : commands) {
    LinkFixture blank;
    command(blank.link, "a b");
    for (int byte = 0; byte < 0x20; ++byte) {
      LinkFixture f;
      command(f.link, std::string("a") + static_cast<char>(byte) + "b");
      EXPECT_EQ(f.port.writes, blank.port.writes) << name << ", byte " << byte;
    }
  }
}

}  // namespace
}  // namespace printer
