/*
 * Checks how RateLetters picks a letter for each receipt row and how MissingRateExit ends a
 * receipt whose percent the printer lacks. The letter comes from the model text, the sample VAT
 * table and, under one rule, the printer's own rate table. Rows go in one at a time through
 * TakeRow, and RateLetter then gives the current letter, or NUL when there is none. The exit test
 * checks four things together: the single cancel frame, the closed port, the line the log saves
 * and the popup shown after it.
 */
#include "server/rate_letters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/desktop/main_thread.h"
#include "printer/printer_link.h"
#include "server/log_view.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_error_popup.h"
#include "tests/fakes/fake_message_boxes.h"
#include "tests/fakes/fake_serial_port.h"
#include "tests/server/sample_vat_rates.h"

namespace server {
namespace {

using ::testing::ElementsAre;

// The letters of consecutive rows of one receipt, NUL shown as "0".
std::string Letters(const std::string& model, const std::vector<std::int32_t>& ids,
                    std::optional<PrinterRates> printer = std::nullopt) {
  const VatRates vat = SampleRates();
  RateLetters letters(model, vat, printer);
  std::string result;
  for (std::int32_t id : ids) {
    // TakeRow must succeed for every id passed here, even one whose percent has no letter; only
    // the printer-table rule reports false (see the EMAR case).
    EXPECT_TRUE(letters.TakeRow(id));
    // A NUL letter is written as '0' so that the results compare as plain strings.
    result += letters.RateLetter() ? letters.RateLetter() : '0';
  }
  return result;
}

TEST(RateLettersTest, RuleByModelTextInAnyCase) {
  const struct {
    const char* model;
    RateLetterRule rule;
  } cases[] = {
      {"posnet", RateLetterRule::kPrinterTable},  {"POSNET2", RateLetterRule::kPrinterTable},
      {"Emar2", RateLetterRule::kPrinterTable},   {"korval", RateLetterRule::kDigitLetters},
      {"POSNET3", RateLetterRule::kFixedLetters}, {"ELZAB1", RateLetterRule::kFixedLetters},
      {"ELZAB", RateLetterRule::kFixedLetters},   {"EPSON", RateLetterRule::kFixedLetters},
  };
  // Model texts that differ only in case pick the same rule, yet POSNET3 takes the fixed letters
  // while POSNET and POSNET2 use the printer table.
  for (const auto& c : cases) EXPECT_EQ(RateLetterRuleFor(c.model), c.rule) << c.model;
}

TEST(RateLettersTest, FixedAndDigitLettersByPercentAndExemption) {
  // Ids 4 and 5 both hold 0 percent; the non-exempt one gets Z under fixed letters and 9 under
  // digit letters, the exempt one D and 4.
  EXPECT_EQ(Letters("ELZAB", {1, 2, 3, 4, 5}), "ABCZD");
  EXPECT_EQ(Letters("KORVAL", {1, 2, 3, 4, 5}), "12394");
  // An id without a d_vat row counts as 0 percent.
  EXPECT_EQ(Letters("POSNET3", {9}), "D");
  // 22 percent gets the same fixed letter A as 23, and 7 percent, exempt, gets digit 2 like 8
  // percent (id 2 above).
  EXPECT_EQ(TableRateLetter(RateLetterRule::kFixedLetters, 22, false), 'A');
  EXPECT_EQ(TableRateLetter(RateLetterRule::kDigitLetters, 7, true), '2');
  EXPECT_EQ(TableRateLetter(RateLetterRule::kFixedLetters, 3, false), 'C');
}

TEST(RateLettersTest, APercentWithoutALetterKeepsTheLetterBeforeOrNulAtTheStart) {
  // Id 7 has no letter, so it repeats A from the row before it; at the start of a receipt there is
  // nothing to repeat and the letter stays NUL.
  EXPECT_EQ(Letters("ELZAB1", {1, 7, 2}), "AAB");
  EXPECT_EQ(Letters("ELZAB1", {7, 1}), "0A");
  EXPECT_EQ(Letters("KORVAL", {3, 7}), "33");
}

TEST(RateLettersTest, PrinterTableLetterIsTheEqualRateNearestToA) {
  const PrinterRates printer{23, 8, 5, 0, 0, 0, 0};
  // Ids 4 and 5, both 0 percent, reach the 0 at index 3 before the later zeros, so both get D.
  EXPECT_EQ(Letters("POSNET", {1, 2, 3, 4, 5}, printer), "ABCDD");  // exemption plays no part
  const VatRates vat = SampleRates();
  RateLetters letters("EMAR", vat, printer);
  // Id 6 is 7 percent, which no entry of the printer table holds: TakeRow reports false and
  // Percent keeps the value to report.
  EXPECT_FALSE(letters.TakeRow(6));
  EXPECT_EQ(letters.Percent(), 7);
}

TEST(RateLettersTest, IdsOutsideTheTableAndAnUnreadPrinterTableAreErrors) {
  const VatRates vat = SampleRates();
  const std::optional<PrinterRates> none;
  RateLetters letters("ELZAB", vat, none);
  // Ids must lie in 1..10, so 0 and 11 throw; a printer-table model without a printer table is
  // refused already at construction.
  EXPECT_THROW(letters.TakeRow(0), std::runtime_error);
  EXPECT_THROW(letters.TakeRow(11), std::runtime_error);
  EXPECT_THROW(RateLetters("POSNET", vat, none), std::logic_error);
}

// The order is lost unless someone sends it again, and the popup may be closed unread: the line
// that says so is saved to the log file, with logging off, before the popup is shown. It says the
// receipt cancelled only when the cancel could be written.
TEST(MissingRateExitTest, CancelsTheReceiptSavesTheOrdersLineAndShowsThePercent) {
  const struct {
    bool written;
    const char* cancel;
  } cases[] = {
      {true, "paragon anulowany"},
      {false, "anulowanie paragonu nie dotarlo do drukarki (blad zapisu do portu COM3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancel);
    fakes::FakeErrorPopup popup;
    fakes::FakeSerialPort port;
    // Whether the one write succeeds decides which cancel text the saved line carries.
    port.write_succeeds = c.written;
    fakes::FakeClock clock;
    fakes::FakeMessageBoxes boxes;
    printer::PrinterLink link(port, clock, boxes);
    MemoryLogView view;
    platform::DirectMainThread mainThread;
    std::vector<std::string> saved;
    // The callback runs when the log saves: it must find no popup yet, and it takes the lines
    // shown so far as what reached the file.
    Log log(view, mainThread, [&] {
      EXPECT_TRUE(popup.shown.empty());
      saved = view.ShownLines();
      view.Clear();
    });
    // Port 3 appears as COM3 in the text used when the cancel cannot be written.
    ASSERT_TRUE(link.ConnectPrinter(3));
    MissingRateExit(link, log, popup, 1001, 3, 7);
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_THAT(port.writes[0], ::testing::HasSubstr("prncancel\t#"));
    // The port is closed after the cancel in both cases, whether the write got through or not.
    EXPECT_FALSE(port.IsOpen());
    EXPECT_THAT(saved, ElementsAre("BRAK STAWKI VAT zamowienia 1001: stawka 7% nie wystepuje w "
                                   "urzadzeniu fiskalnym, " +
                                   std::string(c.cancel) +
                                   ", zamowienie nie wydrukowane - wyslij je ponownie"));
    EXPECT_THAT(popup.shown, ElementsAre("Stawka 7% nie wyst\xEApuje w urz\xB9"
                                         "dzeniu fiskalnym."));
  }
}

}  // namespace
}  // namespace server
