#pragma once

#include <string>

namespace server {

// The error popup that the fiscal receipt shows when a VAT rate is missing in the printer.
// Callable from any thread: the popup itself is shown by the main thread.
class ErrorPopup {
 public:
  virtual ~ErrorPopup() = default;
  // Sets the third text (Windows-1250), for example "Stawka 7% nie występuje w urządzeniu
  // fiskalnym.", and shows the popup modally; returns once it has been closed. Without a display
  // the texts go to standard error and the popup counts as closed at once.
  virtual void ShowModal(const std::string& label4Text) = 0;
};

}  // namespace server
