// The main of the Qt tests: gtest_discover_tests lists the tests without a Qt platform, so the
// QApplication is created only when the tests are run.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

// The offscreen platform gets three screens side by side, the first (primary) 800 x 600, then
// 1024 x 768 and 1920 x 1080, so that the tests can place windows on screens of those sizes.
void GiveOffscreenItsScreens() {
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" FISKALNA_UI_TEST_DIR "/offscreen_screens.json");
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<QApplication> app;
  if (!GTEST_FLAG_GET(list_tests)) {
    GiveOffscreenItsScreens();
    app = std::make_unique<QApplication>(argc, argv);
  }
  return RUN_ALL_TESTS();
}
