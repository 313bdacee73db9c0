#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <stdexcept>
#include <thread>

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

TEST(QtMessageBoxes, ModalBoxTitledWithTheApplicationTitleWithAnErrorIconForErrors) {
  QtMainThread mainThread;
  QtMessageBoxes boxes(mainThread, /*headless=*/false);
  const struct {
    bool error;
    QMessageBox::Icon icon;
  } cases[] = {{false, QMessageBox::NoIcon}, {true, QMessageBox::Critical}};
  for (const auto& c : cases) {
    QMessageBox::Icon icon{};
    QString title;
    QString text;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      icon = box->icon();
      title = box->windowTitle();
      text = box->text();
      box->accept();
    });
    const std::string message = "Brak \"serwerPos\":\r/tmp/\xB3.ini";
    c.error ? boxes.ShowError(message) : boxes.ShowMessage(message);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(title, ApplicationTitle());
    EXPECT_EQ(text, QString::fromUtf8("Brak \"serwerPos\":\n/tmp/ł.ini"));
  }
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
