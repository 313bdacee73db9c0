/*
 * Checks ReadVatRates on the fake link. It sends a vatget frame, finds a framed answer with a
 * valid check in the input and joins the seven rate fields with slashes. A bad or missing answer
 * throws PrinterError within kVatAnswerTimeoutMs of pauses and leaves the output text as it was.
 */
#include "printer/vat_rates.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "link_fixture.h"

namespace printer {
namespace {

// Commas in the values become points in the output, and vg0, which has no decimals, stays 0.
const std::string kAnswerBody =
    "vatget\tva23,00\tvb8,00\tvc5,00\tvd0,00\tve100,00\tvf101,00\tvg0\t";

TEST(ReadVatRates, SendsTheQueryAndParsesTheAnswer) {
  LinkFixture f;
  f.port.queries_before_input = 4;
  f.port.on_write = [&](const std::string&) {
    // The input appears only once the query is written. A status byte, junk and an unrelated
    // trline frame come before the answer, and the answer frame is still picked out.
    f.port.input = "\x61junk" + BuildFrame("trline\t") + BuildFrame(kAnswerBody) + "\x70";
  };
  std::string rates;
  ReadVatRates(f.link, rates);
  EXPECT_EQ(rates, "vatget/23.00/8.00/5.00/0.00/100.00/101.00/0");
  EXPECT_EQ(f.port.writes, std::vector<std::string>{BuildFrame("vatget\t")});
}

// Each STX starts a frame anew, as the printer's line is read everywhere else.
TEST(ReadVatRates, FindsTheAnswerAfterAStrayStx) {
  const std::pair<const char*, std::string> cases[] = {
      {"lone STX", "\x02"},
      {"two STX", "\x02\x02"},
      {"STX and noise without ETX", "\x02noise\tva1"},
      {"ETX without STX, then STX and noise", "\x03\x02noise"},
  };
  for (const auto& [name, before] : cases) {
    LinkFixture f;
    // Every case puts the stray bytes directly before a valid answer frame.
    f.port.on_write = [&](const std::string&) { f.port.input = before + BuildFrame(kAnswerBody); };
    std::string rates;
    EXPECT_NO_THROW(ReadVatRates(f.link, rates)) << name;
    EXPECT_EQ(rates, "vatget/23.00/8.00/5.00/0.00/100.00/101.00/0") << name;
  }
}

TEST(ReadVatRates, NoAnswerBadCheckOrBadFieldIsAnErrorNotAHang) {
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"silent", ""},
      {"junk", "\x3F\x00\xEE"},
      {"bad check", "\x02" + kAnswerBody + "#0000\x03"},
      // The rates stand after a zero byte; the check text covers only the bytes before it.
      {"check of the bytes before a zero", "\x02vatget\t" + std::string(1, '\0') +
                                               kAnswerBody.substr(6) + "#" + FrameCrc("vatget\t") +
                                               "\x03"},
      {"missing rate", BuildFrame("vatget\tva23\tvb8\t")},
      {"not a number", BuildFrame("vatget\tva23\tvb8\tvcx\tvd0\tve0\tvf0\tvg0\t")},
      {"too large for an int",
       BuildFrame("vatget\tva23\tvb8\tvc2147483648,00\tvd0\tve0\tvf0\tvg0\t")},
  };
  for (const auto& c : cases) {
    LinkFixture f;
    f.port.on_write = [&](const std::string&) { f.port.input = c.answer; };
    std::string rates = "untouched";
    EXPECT_THROW(ReadVatRates(f.link, rates), PrinterError) << c.name;
    // No case may wait longer than the answer timeout in fake pauses.
    EXPECT_LE(f.clock.TotalSleptMs(), kVatAnswerTimeoutMs) << c.name;
    EXPECT_EQ(rates, "untouched") << c.name;
  }
}

}  // namespace
}  // namespace printer
