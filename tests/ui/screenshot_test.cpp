// Renders both windows offscreen. With FISKALNA_WRITE_SCREENSHOTS=1 the pictures are written to
// docs/images/ for the README; otherwise they are only rendered to memory.
#include <gtest/gtest.h>

#include <QPixmap>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/qt_main_thread.h"
#include "server/ui/terror.h"
#include "tests/ui/ui_test_support.h"

namespace server::ui {
namespace {

void Keep(const QPixmap& picture, const char* name) {
  ASSERT_FALSE(picture.isNull());
  const char* write = std::getenv("FISKALNA_WRITE_SCREENSHOTS");
  if (write == nullptr || std::strcmp(write, "1") != 0) return;
  const QString path = QStringLiteral(FISKALNA_SOURCE_DIR "/docs/images/") + name;
  EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

TEST(Screenshots, StatusWindowAndErrorPopup) {
  ui_tests::StatusWindowParts parts;
  TFiskalna& window = parts.window;
  window.SetLabels({"192.168.1.10", "1.0.0 (0) POSNET", "/var/lib/pos/pos.fdb", ""});
  // What the log view holds once a terminal's request for sample order 1001 has reached the
  // printer with logging on: the lines the program writes, the date and time in the C locale.
  for (const char* line : {"Nas\xB3uchiwanie...", "*** BEGIN 12/17/26 10:15:02", "1 - PRT",
                           "1001 - ORD", "POSNET - DRK", "--- END", "**Proba podlaczenia portu:1",
                           "**Udane podlaczenie portu:1", "begin", "-tr start", "-tr ln:1"}) {
    window.Memo().AddLine(line);
  }
  const QPixmap statusWindow = window.grab();
  EXPECT_EQ(statusWindow.size(), QSize(284, 258));
  Keep(statusWindow, "status-window.png");

  platform::QtMainThread mainThread;
  Terror popup(mainThread, /*headless=*/false);
  const QPixmap errorPopup = popup.grab();
  EXPECT_EQ(errorPopup.size(), QSize(568, 287));
  Keep(errorPopup, "error-popup.png");
}

}  // namespace
}  // namespace server::ui
