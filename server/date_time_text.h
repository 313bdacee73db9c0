#pragma once

#include <chrono>
#include <string>

namespace server {

// The local date and time as the log shows them: the locale's short date ("%x"), one blank and
// its long time ("%X"); the time is left out when it is exactly midnight.
std::string DateTimeText(std::chrono::system_clock::time_point when);

// The local time alone in the locale's long time format ("%X"), for example 14:05:09.
std::string LongTimeText(std::chrono::system_clock::time_point when);

}  // namespace server
