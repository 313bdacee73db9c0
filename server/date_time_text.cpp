/*
 * Turns a system clock time into local date and time text through localtime_r and strftime.
 */
#include "server/date_time_text.h"

#include <ctime>

namespace server {
namespace {

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::string Format(const std::tm& local, const char* format) {
  char text[128];
  // strftime returns 0 when the text does not fit in 128 bytes, which yields an empty string.
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace

std::string DateTimeText(std::chrono::system_clock::time_point when) {
  const std::tm local = LocalTime(when);
  // For example, 00:00:00 local time gives the date alone, while 00:00:01 gives the date and the
  // time.
  const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  return midnight ? Format(local, "%x") : Format(local, "%x %X");
}

std::string LongTimeText(std::chrono::system_clock::time_point when) {
  return Format(LocalTime(when), "%X");
}

}  // namespace server
