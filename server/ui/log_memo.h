#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "server/log_view.h"

namespace server::ui {

// The log view Memo1 of the status window: a disabled, read-only text view with a thin black
// border and no scroll bars that shows the end of its lines, wrapping each line that is wider
// than itself at word boundaries (a single word wider than the view breaks where the view ends).
// ShownLines gives the lines exactly as they are drawn. Headless, every added line is also
// written to standard error. Main thread only.
class LogMemo final : public QWidget, public LogView {
 public:
  LogMemo(QWidget* parent, bool headless);

  void AddLine(const std::string& line) override;
  std::vector<std::string> ShownLines() const override { return shown_; }
  void Clear() override;

  // Width in pixels at which lines wrap: the view's width less border and margins.
  int TextWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void AddWrapped(const std::string& line);

  bool headless_;
  std::vector<std::string> shown_;
};

}  // namespace server::ui
