#pragma once

#include <filesystem>

#include "platform/clock/clock.h"
#include "platform/desktop/message_boxes.h"
#include "server/log_view.h"

namespace server {

// The program's log file, a "c:\" path (see DriveC).
inline constexpr char kLogFile[] = "c:\\fisk.log";

// Appends the log view to the log file and empties the view. Main thread only, like the view; it
// keeps references to the view, the clock and the message boxes, which must outlive it.
class LogSave {
 public:
  LogSave(LogView& view, std::filesystem::path file, platform::Clock& clock,
          platform::MessageBoxes& boxes)
      : view_(view), file_(std::move(file)), clock_(clock), boxes_(boxes) {}

  // Creates the file when missing and opens it for appending, trying twice. When it cannot be
  // opened nothing is written, the view keeps its lines and the result is false; the error box
  // says so, naming the file and the system's reason, once: again only after a save has
  // succeeded in between (the lines that must reach the file at once are not lost in silence,
  // nor is the operator shown one box per save). Otherwise adds the closing line "ZAPIS - " and
  // the date-time text to the view, writes every line as the view shows it, each ended by CR LF,
  // then flushes, closes and clears the view. A failure while writing, flushing or closing throws
  // std::runtime_error; the file is released and the view keeps all its lines, the closing line
  // included, for the next save.
  bool Run();

 private:
  void SayCannotOpenOnce(int error);

  LogView& view_;
  std::filesystem::path file_;
  platform::Clock& clock_;
  platform::MessageBoxes& boxes_;
  bool cannotOpenSaid_ = false;  // said since the last save that succeeded
};

}  // namespace server
