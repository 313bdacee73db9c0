/*
 * Checks the date and time texts for local times built by Local.
 */
#include "server/date_time_text.h"

#include <gtest/gtest.h>

#include <ctime>

namespace server {
namespace {

std::chrono::system_clock::time_point Local(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // -1 makes mktime work out for itself whether daylight saving applies.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// Tests run in the C locale: short date %m/%d/%y, long time %H:%M:%S.
TEST(DateTimeText, DateAndLongTimeWithTheTimeLeftOutAtMidnight) {
  EXPECT_EQ(DateTimeText(Local(2026, 12, 17, 14, 5, 9)), "12/17/26 14:05:09");
  EXPECT_EQ(DateTimeText(Local(2026, 12, 17, 0, 0, 0)), "12/17/26");
  // One second past midnight is enough to bring the time back.
  EXPECT_EQ(DateTimeText(Local(2026, 12, 17, 0, 0, 1)), "12/17/26 00:00:01");
  EXPECT_EQ(LongTimeText(Local(2026, 12, 17, 14, 5, 9)), "14:05:09");
}

}  // namespace
}  // namespace server
