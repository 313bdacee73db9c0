#pragma once

#include <string>

namespace platform {

// Message boxes that the program does not wait for. Texts are Windows-1250 bytes. Each call hands
// the box over and returns at once, whoever reads it and whenever; without a display the text goes
// to standard error. Callable from any thread: the box itself is always shown by the main thread.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A plain box with one button, titled with the application's title.
  virtual void ShowMessage(const std::string& text) = 0;
  // The application's standard error box: an error icon, the application's title, the message.
  virtual void ShowError(const std::string& text) = 0;
};

}  // namespace platform
