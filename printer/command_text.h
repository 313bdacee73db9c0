#pragma once

#include <string>
#include <string_view>

#include "printer/frame.h"

namespace printer {

// A value placed inside a command body with each of `separators` (and the zero byte, which would
// end the body) replaced by a blank, so that it cannot end its field or line early.
std::string FieldValue(std::string_view value, std::string_view separators);

// head + value + tail, with the value shortened from its end until the body holds at most
// kMaxBodyLength characters.
TCommandText BoundedBody(const std::string& head, std::string value, const std::string& tail);

}  // namespace printer
