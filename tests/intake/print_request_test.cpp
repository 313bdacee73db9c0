/*
 * Checks how ParsePrintRequest splits a request line into model, order and port and which lines or
 * fields it refuses, and how InsertTextForLog renders the insert for a request. An empty result
 * means the request is refused; otherwise the text fields keep their input exactly, and the order
 * and port fields are also read as 32-bit integers.
 */
#include "intake/print_request.h"

#include <gtest/gtest.h>

#include "intake/request_store.h"

namespace intake {
namespace {

// The model keeps its spaces and may be empty, as "#0#0" shows; only the two numeric fields are
// checked.
TEST(PrintRequest, SplitsAtTheFirstTwoHashesAndTakesFieldsAsTheyStand) {
  const struct {
    const char* line;
    const char* model;
    const char* order;
    const char* port;
  } cases[] = {
      {"POSNET#1234#1", "POSNET", "1234", "1"},
      {"EMAR#123456#10", "EMAR", "123456", "10"},
      {" posnet #5#-1", " posnet ", "5", "-1"},
      {"#0#0", "", "0", "0"},
  };
  for (const auto& c : cases) {
    const auto request = ParsePrintRequest(c.line);
    ASSERT_TRUE(request) << c.line;
    EXPECT_EQ(request->printerModel, c.model) << c.line;
    EXPECT_EQ(request->order, c.order) << c.line;
    EXPECT_EQ(request->port, c.port) << c.line;
  }
  // A line needs two hashes: "POSNET#1234" and "#" have fewer and are refused.
  for (const char* line : {"", "POSNET", "POSNET#1234", "#", "Init"}) {
    EXPECT_FALSE(ParsePrintRequest(line)) << line;
  }
}

// The order and port fields by the integer rule of the receipt's own conversion.
TEST(PrintRequest, OrderAndPortAreWholeNumbersOrTheRequestIsRefused) {
  const struct {
    const char* field;
    std::optional<std::int32_t> value;  // none: the request is refused
  } cases[] = {
      {"12", 12},
      {"+7", 7},
      {"-3", -3},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2312.5", std::nullopt},  // a database would store 2313
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"99999999999", std::nullopt},
      {"2147483648", std::nullopt},
      {"1e3", std::nullopt},
      {"2#9", std::nullopt},  // as a port: everything after the second "#"
      {"12\r", std::nullopt},
  };
  // Each field is tried both as the order and as the port, so one integer rule covers both
  // positions.
  for (const auto& c : cases) {
    const std::string field = c.field;
    // For "2#9" as the order, the line becomes "POSNET#2#9#1": the order is "2" and the port
    // "9#1", which is refused.
    const auto asOrder = ParsePrintRequest("POSNET#" + field + "#1");
    const auto asPort = ParsePrintRequest("POSNET#1#" + field);
    ASSERT_EQ(asOrder.has_value(), c.value.has_value()) << field;
    ASSERT_EQ(asPort.has_value(), c.value.has_value()) << field;
    if (!c.value) continue;
    EXPECT_EQ(asOrder->ordersId, *c.value) << field;
    EXPECT_EQ(asPort->portNo, *c.value) << field;
    EXPECT_EQ(asOrder->order, field);  // the text stays as it came, for the log
  }
}

// Worked example: the inner quote is doubled, the ESC byte is written as "^[", the terminal id "3"
// comes second, "T" is fixed, and the line ends with CRLF.
TEST(PrintRequest, LogTextOfTheInsertShowsTheValuesAsDialectOneConstants) {
  EXPECT_EQ(InsertTextForLog({"POS\"NET\x1b", "77", "2"}, "3"),
            "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) values (77, "
            "3, \"T\", \"POS\"\"NET^[\", 2)\r\n");
}

}  // namespace
}  // namespace intake
