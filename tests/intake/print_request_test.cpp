#include "intake/print_request.h"

#include <gtest/gtest.h>

#include "intake/request_store.h"

namespace intake {
namespace {

TEST(PrintRequest, SplitsAtTheFirstTwoHashesAndTakesFieldsAsTheyStand) {
  const struct {
    const char* line;
    const char* model;
    const char* order;
    const char* port;
  } cases[] = {
      {"POSNET#1234#1", "POSNET", "1234", "1"},
      {"EMAR#123456#10", "EMAR", "123456", "10"},
      {"ELZAB#77#2#9", "ELZAB", "77", "2#9"},
      {" posnet # 5#", " posnet ", " 5", ""},
      {"##", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto request = SplitPrintRequest(c.line);
    ASSERT_TRUE(request) << c.line;
    EXPECT_EQ(request->printerModel, c.model) << c.line;
    EXPECT_EQ(request->order, c.order) << c.line;
    EXPECT_EQ(request->port, c.port) << c.line;
  }
  for (const char* line : {"", "POSNET", "POSNET#1234", "#", "Init"}) {
    EXPECT_FALSE(SplitPrintRequest(line)) << line;
  }
}

TEST(PrintRequest, LogTextOfTheInsertShowsTheValuesAsDialectOneConstants) {
  EXPECT_EQ(InsertTextForLog({"POS\"NET", "77", "2#9"}, "3"),
            "insert into paragony (orders_id, terminal_id, poprawny, fiskalna, port) values (77, "
            "3, \"T\", \"POS\"\"NET\", 2#9)\r\n");
}

}  // namespace
}  // namespace intake
