/*
 * Formats a database date-time as zero-padded year-month-day and hour-minute-second text for log
 * lines.
 */
#include "server/print_jobs.h"

#include <cstdio>

namespace server {
std::string DateTimeValueText(const platform::db::DateTime& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", value.year, value.month,
                value.day, value.hour, value.minute, value.second);
  return text;
}

}  // namespace server
