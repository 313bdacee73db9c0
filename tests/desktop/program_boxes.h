#pragma once

// What a desktop test or benchmark sees of the program's windows from outside: its windows on the X
// server, and the texts of message boxes that went to fisk.log instead.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/desktop/x_display.h"

namespace desktop_tests {

// The program's managed windows on screen with that title.
inline std::vector<XDisplay::Window> ProgramWindowsTitled(XDisplay& display, pid_t program,
                                                          const std::string& title) {
  std::vector<XDisplay::Window> found;
  for (const auto window : display.ViewableWindowsOf(program)) {
    if (!display.OverrideRedirect(window) && display.Name(window) == title) {
      found.push_back(window);
    }
  }
  return found;
}

// The program's message boxes on screen: managed windows that bear the program's name.
inline std::vector<XDisplay::Window> ProgramBoxes(XDisplay& display, pid_t program) {
  return ProgramWindowsTitled(display, program, "fiskalna");
}

// The orders from..to that a log file names as a bad order's text begins ("Zamówienie N ...",
// in Windows-1250).
inline std::vector<int> BadOrdersNamedIn(const std::string& logFile, int from, int to) {
  std::vector<int> named;
  for (int order = from; order <= to; ++order) {
    if (logFile.find("Zam\xF3wienie " + std::to_string(order) + " ") != std::string::npos) {
      named.push_back(order);
    }
  }
  return named;
}

}  // namespace desktop_tests
