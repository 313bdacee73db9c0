#pragma once

#include <string>

namespace platform {

// Modal message boxes. Texts are Windows-1250 bytes. Each call returns when the user has closed
// the box; without a display the text goes to standard error and the box counts as closed.
// Callable from any thread: the box itself is always shown by the main thread.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A plain box with one button, titled with the application's title.
  virtual void ShowMessage(const std::string& text) = 0;
  // The application's standard error box: an error icon, the application's title, the message.
  virtual void ShowError(const std::string& text) = 0;
};

}  // namespace platform
