// Conversions of a field's value, after the rules of the point-of-sale system's database
// components: numbers and texts convert both ways, a Null read as a value is an error.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/firebird/database.h"
#include "platform/text/str_to_int.h"

namespace platform::db {
namespace {

// Only spaces are trimmed, for example "  12 " becomes "12"; a text of nothing but spaces becomes
// empty.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Parses the whole text as T; false when anything is left over.
template <typename T>
bool ParseAll(const std::string& text, T& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // The leading '+' is skipped because std::from_chars does not accept it. The begin != end test
  // below then rejects both "" and a lone "+".
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end && begin != end;
}

// Shortest general form with up to 15 significant digits, "." as the decimal separator and a
// Delphi-style exponent ("1E20", "1E-5").
std::string FloatText(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text = buffer;
  const size_t e = text.find('e');
  if (e == std::string::npos) return text;
  const char sign = text[e + 1];
  std::string digits = text.substr(e + 2);
  // Leading zeros of the exponent are dropped, but at least one digit is kept: "1e-05" gives
  // "1E-5" and "1e+20" gives "1E20".
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return text.substr(0, e) + "E" + (sign == '-' ? "-" : "") + digits;
}

std::string DateTimeText(const DateTime& t) {
  char buffer[40];
  // Midnight prints as the date alone, for example "YYYY-MM-DD" with no time part.
  if (t.hour == 0 && t.minute == 0 && t.second == 0) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.year, t.month, t.day);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
  }
  return buffer;
}

}  // namespace

std::int32_t Field::AsInteger() const {
  if (IsNull()) throw DbError("Field '" + name_ + "' is Null");
  std::int64_t n = 0;
  if (const auto* i = std::get_if<std::int64_t>(&value_)) {
    n = *i;
  } else if (const auto* d = std::get_if<double>(&value_)) {
    // This guard keeps the cast to int64 in range. The negated test also rejects NaN, whose
    // comparison is always false.
    if (!(std::abs(*d) < 9.2e18))
      throw DbError("'" + AsString() + "' is not a valid integer value");
    n = static_cast<std::int64_t>(std::nearbyint(*d));  // a half goes to the even neighbour
  } else if (const auto* s = std::get_if<std::string>(&value_)) {
    try {
      // A ConversionError from the text conversion is rethrown as DbError with the same message,
      // so callers catch only DbError.
      return platform::StrToInt(*s);
    } catch (const platform::ConversionError& e) {
      throw DbError(e.what());
    }
  } else {
    throw DbError("Cannot access field '" + name_ + "' as type Integer");
  }
  // Integers and doubles are both checked against the 32-bit range after conversion, so a value of
  // 3000000000 fails with the "not a valid integer value" message.
  if (n < std::numeric_limits<std::int32_t>::min() ||
      n > std::numeric_limits<std::int32_t>::max()) {
    throw DbError("'" + std::to_string(n) + "' is not a valid integer value");
  }
  return static_cast<std::int32_t>(n);
}

double Field::AsFloat() const {
  if (IsNull()) throw DbError("Field '" + name_ + "' is Null");
  if (const auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value_)) return *d;
  if (const auto* s = std::get_if<std::string>(&value_)) {
    double d = 0;
    // Surrounding spaces are allowed, but anything else left after the number rejects the text, so
    // "1.5x" fails.
    if (!ParseAll(Trimmed(*s), d))
      throw DbError("'" + *s + "' is not a valid floating point value");
    return d;
  }
  throw DbError("Cannot access field '" + name_ + "' as type Float");
}

std::string Field::AsString() const {
  if (IsNull()) throw DbError("Field '" + name_ + "' is Null");
  if (const auto* i = std::get_if<std::int64_t>(&value_)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value_)) return FloatText(*d);
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  // Only DateTime is left here, because Null was rejected above.
  return DateTimeText(std::get<DateTime>(value_));
}

DateTime Field::AsDateTime() const {
  if (IsNull()) throw DbError("Field '" + name_ + "' is Null");
  if (const auto* t = std::get_if<DateTime>(&value_)) return *t;
  if (const auto* s = std::get_if<std::string>(&value_)) {
    DateTime t;
    char rest = 0;
    const std::string text = Trimmed(*s);
    // The trailing %c catches extra characters. Seven fields read means something follows the
    // seconds, and that text is rejected.
    const int read = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month,
                                 &t.day, &t.hour, &t.minute, &t.second, &rest);
    // Accepted shapes are a date alone (3 fields), a date with hours and minutes (5), or a date
    // with seconds (6); missing time parts stay 0. A count of 4, an hour without minutes, fails.
    const bool valid = (read == 3 || read == 5 || read == 6) && t.month >= 1 && t.month <= 12 &&
                       t.day >= 1 && t.day <= 31 && t.hour < 24 && t.minute < 60 && t.second < 60;
    if (!valid) throw DbError("'" + *s + "' is not a valid date and time");
    return t;
  }
  throw DbError("Cannot access field '" + name_ + "' as type DateTime");
}

}  // namespace platform::db
