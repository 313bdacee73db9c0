#pragma once

#include <string>
#include <string_view>

namespace platform {

// Outside text (from the network or the database) as a log line may show it: every byte below 20h
// and DEL (7Fh) in caret notation, as `cat -v` writes them (ESC "^[", BEL "^G", CR "^M", LF "^J",
// NUL "^@", DEL "^?"); other bytes unchanged (80h and up are Windows-1250 letters and signs). A
// control byte sent by a terminal or stored in a name must neither reach the operator's console as
// a control nor break a log line into one that looks like the program's own.
std::string VisibleText(std::string_view text);

}  // namespace platform
