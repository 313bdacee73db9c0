#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/desktop/application_title.h"
#include "platform/desktop/qt_main_thread.h"
#include "platform/desktop/qt_message_boxes.h"
#include "tests/ui/ui_test_support.h"

namespace platform {
namespace {

TEST(ApplicationTitle, ProgramNameUpToItsFirstDotRestLowerCased) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/usr/bin/fiskalna", "fiskalna"},
      {"/opt/FISKALNA.EXE", "Fiskalna"},
      {"C:/Serwer.Druk.exe", "Serwer"},
      {"/x/ŁÓDŹ", "Łódź"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TitleFromProgramPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.title))
        << c.path;
  }
}

bool OnMainThread() {
  return QThread::currentThread() == qApp->thread();
}

TEST(QtMainThread, RunsWorkOfOtherThreadsOnTheMainThreadAndCarriesBackTheirErrors) {
  QtMainThread mainThread;
  bool ranOnMain = false;
  mainThread.Run([&] { ranOnMain = OnMainThread(); });  // directly, no deadlock
  EXPECT_TRUE(ranOnMain);

  ranOnMain = false;
  bool errorCarried = false;
  mainThread.RunServing([&] {
    std::thread worker([&] {
      mainThread.Run([&] { ranOnMain = OnMainThread(); });
      try {
        mainThread.Run([] { throw std::runtime_error("failed"); });
      } catch (const std::runtime_error& error) {
        errorCarried = std::string(error.what()) == "failed";
      }
    });
    worker.join();
  });
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(errorCarried);
}

// The boxes open now, top-level and shown.
std::vector<QMessageBox*> OpenBoxes() {
  std::vector<QMessageBox*> open;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible()) open.push_back(box);
  }
  return open;
}

// A box left modal would hold the test in its own loop: it is closed there, so that the test fails
// instead of waiting for ever.
class ModalBoxCloser {
 public:
  ModalBoxCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        closedModal_ = true;
        modal->close();
      }
    });
    timer_.start(100);
  }
  bool ClosedModal() const { return closedModal_; }

 private:
  QTimer timer_;
  bool closedModal_ = false;
};

TEST(QtMessageBoxes, ShownAtOnceAboveOtherWindowsWithoutModalityAndTitledWithTheApplicationTitle) {
  QtMainThread mainThread;
  QtMessageBoxes boxes(mainThread, /*headless=*/false);
  const ModalBoxCloser closer;
  const struct {
    bool error;
    QMessageBox::Icon icon;
  } cases[] = {{false, QMessageBox::NoIcon}, {true, QMessageBox::Critical}};
  for (const auto& c : cases) {
    const std::string message = "Brak \"serwerPos\":\r/tmp/\xB3.ini";
    c.error ? boxes.ShowError(message) : boxes.ShowMessage(message);
    const auto open = OpenBoxes();
    ASSERT_EQ(open.size(), 1u) << c.error;
    const QMessageBox& box = *open.front();
    EXPECT_EQ(box.icon(), c.icon);
    EXPECT_EQ(box.windowTitle(), ApplicationTitle());
    EXPECT_EQ(box.text(), QString::fromUtf8("Brak \"serwerPos\":\n/tmp/ł.ini"));
    EXPECT_EQ(box.windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(box.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    open.front()->accept();
    EXPECT_TRUE(OpenBoxes().empty());
  }
  EXPECT_FALSE(closer.ClosedModal());
}

// A printer gone mid-receipt fails frame after frame, each with the same box: one is open at a
// time. Once it is closed the next failure opens it again.
TEST(QtMessageBoxes, ABoxWithTheTextOfAnOpenOneIsNotOpenedAgain) {
  QtMainThread mainThread;
  QtMessageBoxes boxes(mainThread, /*headless=*/false);
  const ModalBoxCloser closer;
  const std::string comError =
      "B\xB3\xB9"
      "d zapisu do portu COM.";
  for (int frame = 0; frame < 6; ++frame) boxes.ShowMessage(comError);
  boxes.ShowError(comError);
  ASSERT_EQ(OpenBoxes().size(), 1u);
  boxes.ShowError(
      "Zam\xF3wienie 9999 nie mo\xBF"
      "e by\xE6 wydrukowane: brak zam\xF3wienia");
  EXPECT_EQ(OpenBoxes().size(), 2u);
  for (QMessageBox* box : OpenBoxes()) {
    if (box->text().startsWith(QStringLiteral("Błąd"))) box->accept();
  }
  boxes.ShowMessage(comError);
  EXPECT_EQ(OpenBoxes().size(), 2u);
  for (QMessageBox* box : OpenBoxes()) box->accept();
}

QMessageBox* BoxWithText(const char* text) {
  for (QMessageBox* box : OpenBoxes()) {
    if (box->text() == QLatin1String(text)) return box;
  }
  return nullptr;
}

// A box comes up without the keyboard focus, and no key closes it: keys typed for another window
// are neither taken nor close it unread. A click gives it the focus; its OK closes it.
TEST(QtMessageBoxes, NoKeyClosesABoxAndOnlyAClickGivesItTheFocus) {
  QtMainThread mainThread;
  QtMessageBoxes boxes(mainThread, /*headless=*/false);
  boxes.ShowError("Zamowienie 9999");
  QMessageBox* box = BoxWithText("Zamowienie 9999");
  ASSERT_NE(box, nullptr);
  QWindow& window = *box->windowHandle();
  EXPECT_TRUE(window.flags() & Qt::WindowDoesNotAcceptFocus);
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
    QTest::keyClick(&window, key);
    EXPECT_TRUE(box->isVisible()) << "closed by key " << key;
  }
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(window.flags() & Qt::WindowDoesNotAcceptFocus) << "a click gave it no focus";
  EXPECT_TRUE(box->isVisible());
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(box->isVisible()) << "Escape closed it once it had the focus";
  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(OpenBoxes().empty());
}

// Texts beyond the fifth open box open no window: each goes to the log file at once, in order, and
// the newest box counts them; the same text as an open box still only raises it; a box closed makes
// room for the next text. No text is lost.
TEST(QtMessageBoxes, AtMostFiveAreOpenAndTheTextsBeyondGoToTheLogFileCountedByTheNewest) {
  QtMainThread mainThread;
  QtMessageBoxes boxes(mainThread, /*headless=*/false);
  std::vector<std::string> kept;
  boxes.KeepTextsIn([&kept](const std::string& text) { kept.push_back(text); },
                    "/var/pos/fisk.log");
  for (const char* text : {"1", "2", "3", "4", "5", "6", "7", "8", "3"}) boxes.ShowError(text);
  EXPECT_EQ(OpenBoxes().size(), QtMessageBoxes::kMostOpen);
  EXPECT_EQ(kept, (std::vector<std::string>{"6", "7", "8"}));
  ASSERT_NE(BoxWithText("5"), nullptr);
  EXPECT_EQ(BoxWithText("5")->informativeText(),
            QStringLiteral("Komunikaty zapisane tylko w pliku /var/pos/fisk.log od otwarcia tego "
                           "okna: 3"));
  EXPECT_TRUE(BoxWithText("4")->informativeText().isEmpty());

  BoxWithText("1")->accept();
  boxes.ShowMessage("9");
  boxes.ShowMessage("10");
  EXPECT_EQ(kept, (std::vector<std::string>{"6", "7", "8", "10"}));
  ASSERT_NE(BoxWithText("9"), nullptr);
  EXPECT_TRUE(BoxWithText("9")->informativeText().endsWith(QLatin1String("okna: 1")));
  for (QMessageBox* box : OpenBoxes()) box->accept();
}

// The log file cannot take a text, and the failure is itself a box: it opens over the bound, as it
// cannot go to the file either, instead of going round again.
TEST(QtMessageBoxes, ABoxShownWhileATextIsKeptOpensOverTheBound) {
  QtMainThread mainThread;
  QtMessageBoxes boxes(mainThread, /*headless=*/false);
  int kept = 0;
  boxes.KeepTextsIn(
      [&](const std::string&) {
        ++kept;
        boxes.ShowError("Nie mozna otworzyc pliku dziennika");
      },
      "fisk.log");
  for (const char* text : {"1", "2", "3", "4", "5", "6", "7"}) boxes.ShowError(text);
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(OpenBoxes().size(), QtMessageBoxes::kMostOpen + 1);
  EXPECT_NE(BoxWithText("Nie mozna otworzyc pliku dziennika"), nullptr);
  for (QMessageBox* box : OpenBoxes()) box->accept();
}

// A connection thread that says an error goes on at once: it does not wait for the main thread,
// which shows the box once its loop runs.
TEST(QtMessageBoxes, AnotherThreadGoesOnWithoutWaitingForTheMainThread) {
  QtMainThread mainThread;
  QtMessageBoxes boxes(mainThread, /*headless=*/false);
  const ModalBoxCloser closer;
  auto caller = std::async(std::launch::async, [&] { boxes.ShowError("x"); });
  const bool returned = caller.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the caller waited for the main thread";
  while (caller.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(QTest::qWaitFor([] { return OpenBoxes().size() == 1; }, 10000));
  for (QMessageBox* box : OpenBoxes()) box->accept();
}

// Before an exit that would take the boxes with it: the wait ends once the last box is closed, or
// at once when none is open.
TEST(QtMessageBoxes, WaitUntilClosedReturnsOnceEveryOpenBoxIsClosed) {
  QtMainThread mainThread;
  QtMessageBoxes boxes(mainThread, /*headless=*/false);
  boxes.WaitUntilClosed();
  boxes.ShowMessage("z\xB3y plik ini");
  boxes.ShowMessage("Brak parametru");
  int closed = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    const auto open = OpenBoxes();
    if (open.empty()) return;
    open.front()->accept();
    ++closed;
  });
  closer.start(10);
  boxes.WaitUntilClosed();
  EXPECT_EQ(closed, 2);
  EXPECT_TRUE(OpenBoxes().empty());
}

TEST(QtMessageBoxes, HeadlessBoxesGoToStandardErrorInUtf8) {
  QtMainThread mainThread;
  QtMessageBoxes boxes(mainThread, /*headless=*/true);
  testing::internal::CaptureStderr();
  boxes.ShowMessage("z\xB3y plik ini");
  boxes.ShowError(
      "B\xB3\xB9"
      "d");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zły plik ini\nBłąd\n");
}

}  // namespace
}  // namespace platform
