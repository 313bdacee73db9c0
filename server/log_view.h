#pragma once

#include <string>
#include <vector>

namespace server {

// The log view of the status window: an ordered list of Windows-1250 lines, only appended to and
// emptied by the log save. Belongs to the main thread: other threads reach it through
// platform::MainThread.
class LogView {
 public:
  virtual ~LogView() = default;
  // Appends one line at the end (a text holding CR LF counts as the lines between them).
  virtual void AddLine(const std::string& line) = 0;
  // The lines as the view shows them: a line wider than the view counts as the lines into which
  // the view wraps it at word boundaries.
  virtual std::vector<std::string> ShownLines() const = 0;
  virtual void Clear() = 0;
};

// The lines of a text added to the log: it breaks at CR LF and at a bare LF (the database's
// messages join their parts with LF), so that every line of the log file ends with CR LF.
std::vector<std::string> SplitLogLines(const std::string& text);

// A view without a window, used by tests and wherever no window is drawn: every added line (split
// by SplitLogLines) is shown as it is, never wrapped.
class MemoryLogView : public LogView {
 public:
  void AddLine(const std::string& line) override;
  std::vector<std::string> ShownLines() const override { return lines_; }
  void Clear() override { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace server
