#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "platform/desktop/headless.h"
#include "platform/desktop/main_thread.h"
#include "platform/desktop/message_boxes.h"

class QEventLoop;
class QMessageBox;

namespace platform {

// Message boxes that hold nothing up: each is a QMessageBox titled with the application's title,
// shown above other windows without modality, and its caller goes on at once, on any thread (the
// showing is handed to the main thread without waiting). A box whose text is that of a box still
// open is not opened again; the open one is raised. Headless, the text goes to standard error.
// Keeps a reference to the main thread, which must outlive it; the boxes still open when it is
// destroyed (on the main thread) close with it.
class QtMessageBoxes final : public MessageBoxes {
 public:
  explicit QtMessageBoxes(MainThread& mainThread, bool headless = IsHeadless());
  ~QtMessageBoxes() override;
  QtMessageBoxes(const QtMessageBoxes&) = delete;
  QtMessageBoxes& operator=(const QtMessageBoxes&) = delete;

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;

  // Main thread only: returns once no box is open any more (at once when none is), or when the
  // application is told to quit. For an exit that must not take the boxes' texts with it unread.
  void WaitUntilClosed();

 private:
  // What the main thread keeps of the open boxes; work handed over after this object has gone
  // finds it gone and does nothing.
  struct OpenBoxes {
    std::map<std::string, QPointer<QMessageBox>> byText;
    QEventLoop* closeWait = nullptr;
  };

  void Show(const std::string& text, bool error);
  static void Open(const std::shared_ptr<OpenBoxes>& open, const std::string& text, bool error);

  MainThread& mainThread_;
  bool headless_;
  std::shared_ptr<OpenBoxes> open_ = std::make_shared<OpenBoxes>();
};

}  // namespace platform
