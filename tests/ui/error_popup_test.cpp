#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTest>
#include <QTimer>

#include "platform/desktop/qt_main_thread.h"
#include "server/ui/terror.h"
#include "tests/ui/ui_test_support.h"

namespace server::ui {
namespace {

class ErrorPopupTest : public testing::Test {
 protected:
  platform::QtMainThread mainThread;
  Terror popup{mainThread, /*headless=*/false};
};

TEST_F(ErrorPopupTest, GeometryFontsTextsAndColours) {
  EXPECT_EQ(popup.windowTitle(), "error");
  EXPECT_EQ(popup.size(), QSize(568, 287));
  EXPECT_EQ(popup.pos(), QPoint(665, 390));
  const struct {
    int top, height, pixels;
    const char* text;
  } labels[] = {
      {31, 42, 32, "BŁĄD !"},
      {95, 34, 27, "Nie istniejąca stawka VAT."},
      {135, 34, 27, "Stawka 22% nie występuje w urządzeniu fiskalnym."},
      {175, 34, 27, "Paragon zostanie anulowany."},
      {247, 20, 16, "Kliknij komunikat aby zamknąć"},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    const QLabel& label = *popup.Labels()[i];
    EXPECT_EQ(label.geometry(), QRect(9, labels[i].top, 544, labels[i].height)) << i;
    EXPECT_EQ(label.text(), QString::fromUtf8(labels[i].text)) << i;
    EXPECT_EQ(label.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << i;
    EXPECT_EQ(QFontInfo(label.font()).family(), "Liberation Sans Narrow") << i;
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), labels[i].pixels) << i;
  }
  const QImage image = popup.grab().toImage();
  EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::black));  // outline, 5 pixels wide
  EXPECT_EQ(image.pixelColor(5, 140), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(6, 140), QColor(236, 138, 94));   // the orange
  EXPECT_EQ(image.pixelColor(284, 85), QColor(236, 138, 94));  // between two texts
}

TEST_F(ErrorPopupTest, ClosesOnAClickOnATextAButtonReleaseOverTheShapeOrAClickOnTheForm) {
  struct Way {
    const char* name;
    std::function<QWidget*()> target;
    Qt::MouseButton button;
    QPoint at;
    bool closes;
  };
  std::vector<Way> ways;
  for (QLabel* label : popup.Labels()) {
    ways.push_back({"left click on a text", [label] { return label; }, Qt::LeftButton,
                    label->rect().center(), true});
  }
  ways.push_back({"right click on a text", [&] { return popup.Labels()[0]; }, Qt::RightButton,
                  popup.Labels()[0]->rect().center(), false});
  ways.push_back({"right release over the shape",
                  [&] { return &popup.Shape1(); },
                  Qt::RightButton,
                  {284, 85},
                  true});
  ways.push_back({"left release over the shape",
                  [&] { return &popup.Shape1(); },
                  Qt::LeftButton,
                  {30, 270},
                  true});
  ways.push_back(
      {"click on the form's own edge", [&] { return &popup; }, Qt::LeftButton, {0, 0}, true});
  for (const auto& way : ways) {
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    QTest::mouseClick(way.target(), way.button, {}, way.at);
    EXPECT_EQ(!popup.isVisible(), way.closes) << way.name;
    popup.hide();
  }
}

TEST_F(ErrorPopupTest, ShownModallyWithItsCallersThirdTextUntilClosed) {
  bool wasModal = false;
  QString third;
  QTimer::singleShot(0, [&] {
    wasModal = QApplication::activeModalWidget() == &popup;
    third = popup.Labels()[2]->text();
    QTest::mouseClick(popup.Labels()[4], Qt::LeftButton);
  });
  popup.ShowModal(
      "Stawka 7% nie wyst\xEApuje w urz\xB9"
      "dzeniu fiskalnym.");
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(third, QString::fromUtf8("Stawka 7% nie występuje w urządzeniu fiskalnym."));
  EXPECT_FALSE(popup.isVisible());
}

TEST_F(ErrorPopupTest, HeadlessPopupGoesToStandardErrorAndCountsAsClosed) {
  Terror headless(mainThread, /*headless=*/true);
  testing::internal::CaptureStderr();
  headless.ShowModal(
      "Stawka 7% nie wyst\xEApuje w urz\xB9"
      "dzeniu fiskalnym.");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "BŁĄD !\nNie istniejąca stawka VAT.\nStawka 7% nie występuje w urządzeniu "
            "fiskalnym.\nParagon zostanie anulowany.\n");
  EXPECT_FALSE(headless.isVisible());
}

}  // namespace
}  // namespace server::ui
