#pragma once

#include <string>
#include <string_view>

namespace platform {

// Outside text (from the network or the database) as a log line may show it: every byte below 20h
// in caret notation, as `cat -v` writes it (ESC "^[", BEL "^G", CR "^M", LF "^J", NUL "^@"); other
// bytes unchanged. A control byte sent by a terminal or stored in a name must neither reach the
// operator's console as a control nor break a log line into one that looks like the program's own.
std::string VisibleText(std::string_view text);

}  // namespace platform
