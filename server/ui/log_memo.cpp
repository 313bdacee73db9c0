/*
 * Keeps the log view's display rows already wrapped to the view's current width. AddLine splits a
 * line with SplitLogLines and wraps each piece through a QTextLayout, storing byte substrings of
 * the original line. Rows are fixed when they are added, so a later width change does not rewrap
 * earlier rows. paintEvent draws only the newest rows that fit in the height.
 */
#include "server/ui/log_memo.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "platform/desktop/headless.h"
#include "platform/desktop/qt_text.h"
#include "server/ui/ui_fonts.h"

namespace server::ui {
namespace {

constexpr int kInset = 3;  // 1-pixel border and a 2-pixel margin on each side

}  // namespace

LogMemo::LogMemo(QWidget* parent, bool headless) : QWidget(parent), headless_(headless) {
  setFont(WindowsFont(QStringLiteral("MS Sans Serif"), 11));
  setEnabled(false);
}

int LogMemo::TextWidth() const {
  return width() - 2 * kInset;
}

void LogMemo::AddLine(const std::string& line) {
  // The whole line goes to standard error before it is split and wrapped.
  if (headless_) platform::WriteStandardErrorLine(line);
  for (const std::string& piece : SplitLogLines(line)) AddWrapped(piece);
  update();
}

void LogMemo::Clear() {
  shown_.clear();
  update();
}

// Each Windows-1250 byte is one UTF-16 unit, so the layout's text positions are byte positions.
void LogMemo::AddWrapped(const std::string& line) {
  QTextLayout layout(platform::QtText(line), font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  const std::size_t before = shown_.size();
  for (QTextLine piece = layout.createLine(); piece.isValid(); piece = layout.createLine()) {
    piece.setLineWidth(TextWidth());
    shown_.push_back(line.substr(static_cast<std::size_t>(piece.textStart()),
                                 static_cast<std::size_t>(piece.textLength())));
  }
  layout.endLayout();
  // When the layout yields no row, an empty row is stored so the line still takes one row.
  if (shown_.size() == before) shown_.emplace_back();
}

void LogMemo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const int lineHeight = painter.fontMetrics().lineSpacing();
  // For example, height 140 less the insets leaves 134; with a line spacing of 13, 10 rows fit,
  // and drawing starts at size minus 10.
  const int fitting = std::max(0, (height() - 2 * kInset) / lineHeight);
  const std::size_t first = shown_.size() > static_cast<std::size_t>(fitting)
                                ? shown_.size() - static_cast<std::size_t>(fitting)
                                : 0;
  // Clipping inside the border keeps long text from painting over the frame.
  painter.setClipRect(rect().adjusted(1, 1, -1, -1));
  int y = kInset;
  for (std::size_t i = first; i < shown_.size(); ++i, y += lineHeight) {
    painter.drawText(QRect(kInset, y, TextWidth(), lineHeight), Qt::AlignLeft | Qt::AlignTop,
                     platform::QtText(shown_[i]));
  }
}

}  // namespace server::ui
