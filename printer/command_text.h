#pragma once

#include <string>
#include <string_view>

#include "printer/frame.h"

namespace printer {

// A text placed inside a command body with every byte below 20h replaced by a blank: TAB and CR
// would end its field or line early, a zero byte would end the body, and STX, ETX or any other
// control byte would break the frame on its way to the printer or reach its command parser.
std::string FieldValue(std::string_view value);

// head + value + tail, with the value shortened from its end until the body holds at most
// kMaxBodyLength characters.
TCommandText BoundedBody(const std::string& head, std::string value, const std::string& tail);

}  // namespace printer
