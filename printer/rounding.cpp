#include "printer/rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace printer {
namespace {

// Adds one to a whole number written as an optional "-" and decimal digits: the magnitude grows,
// the sign stays.
std::string IncrementMagnitude(std::string whole) {
  std::size_t first = (!whole.empty() && whole[0] == '-') ? 1 : 0;
  for (std::size_t i = whole.size(); i-- > first;) {
    if (whole[i] != '9') {
      ++whole[i];
      return whole;
    }
    whole[i] = '0';
  }
  whole.insert(first, 1, '1');
  return whole;
}

// Raises fraction digit `index` by one, carrying left and into the whole part.
void RaiseDigit(std::string& whole, std::string& fraction, int index) {
  for (int i = index; i >= 0; --i) {
    if (fraction[i] != '9') {
      ++fraction[i];
      return;
    }
    fraction[i] = '0';
  }
  whole = IncrementMagnitude(whole);
}

// The digit editing on a fixed-notation text; gives a text with at most two fraction digits.
std::string RoundText(const std::string& text, int threshold) {
  std::size_t dot = text.find('.');
  if (dot == std::string::npos || text.size() - dot - 1 <= 2) return text;
  std::string whole = text.substr(0, dot);
  std::string fraction = text.substr(dot + 1);
  if (fraction.size() > 4) fraction.resize(3);
  for (int k = static_cast<int>(fraction.size()); k >= 3; --k) {
    if (fraction[k - 1] - '0' > threshold) RaiseDigit(whole, fraction, k - 2);
  }
  return whole + "." + fraction.substr(0, 2);
}

// The text read back as a number. A text beyond the range of a double (the 15-digit text of an
// amount near the largest double can be) is a conversion error, never 0.
double ParseDouble(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || !std::isfinite(value)) {
    throw platform::ConversionError(text);
  }
  return value == 0 ? 0.0 : value;  // no negative zero
}

}  // namespace

std::string DecimalText15(double value) {
  if (std::isnan(value)) throw platform::ConversionError("NAN");
  if (std::isinf(value)) throw platform::ConversionError(value > 0 ? "INF" : "-INF");
  if (value == 0) return "0";
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  std::size_t e_pos = sci.find('e');
  int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string whole;
  std::string fraction;
  if (exponent >= 0) {
    auto whole_len = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole_len) {
      whole = digits + std::string(whole_len - digits.size(), '0');
    } else {
      whole = digits.substr(0, whole_len);
      fraction = digits.substr(whole_len);
    }
  } else {
    whole = "0";
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  std::string text = negative ? "-" : "";
  text += whole;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

double LineAmount(double a, double b, double c, int threshold) {
  double x;
  if (c == -1.0) {
    x = a * b;
  } else {
    double r = LineAmount(a, b, -1.0, threshold);
    x = r - r * c / 100;
  }
  return ParseDouble(RoundText(DecimalText15(x), threshold));
}

double CalcRoundedValue(double a, double b, double c) {
  return LineAmount(a, b, c, 4);
}

std::int32_t AmountToHundredths(double amount, int threshold) {
  std::string text = DecimalText15(LineAmount(amount, 1, 0, threshold));
  std::size_t dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "00" : text.substr(dot + 1, 2);
  fraction.resize(2, '0');
  return platform::StrToInt(whole + fraction);
}

std::string AmountText(double amount) {
  std::string text = DecimalText15(amount);
  std::size_t dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
  // A half goes away from zero: the magnitude's third digit 5 to 9 carries.
  if (fraction[2] >= '5') RaiseDigit(whole, fraction, 1);
  if (whole == "-0" && fraction.compare(0, 2, "00") == 0) whole = "0";
  return whole + "." + fraction.substr(0, 2) + " PLN";
}

}  // namespace printer
