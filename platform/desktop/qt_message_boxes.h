#pragma once

#include <QPointer>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/headless.h"
#include "platform/desktop/main_thread.h"
#include "platform/desktop/message_boxes.h"

class QEventLoop;

namespace platform {

class PassiveMessageBox;

// Message boxes that hold nothing up: each is a box titled with the application's title, shown
// above other windows without modality and without taking the keyboard (PassiveMessageBox), and
// its caller goes on at once, on any thread (the showing is handed to the main thread without
// waiting). A box whose text is that of a box still open is not opened again; the open one is
// raised. At most kMostOpen boxes are open at once: a text that finds that many open opens no
// window but goes at once where KeepTextsIn says (the log file), and the newest open box says how
// many texts went there since it opened; so a stream of failures (one per order, from any host
// that sends requests) can neither fill the desktop nor the memory, and no text is lost. Headless,
// the text goes to standard error. Keeps a reference to the main thread, which must outlive it; the
// boxes still open when it is destroyed (on the main thread) close with it.
class QtMessageBoxes final : public MessageBoxes {
 public:
  static constexpr std::size_t kMostOpen = 5;

  // keep: takes, on the main thread, a text that found kMostOpen boxes open, so that it reaches
  // the log file at once; a box shown while it runs (its own failure to write the file) is opened
  // even over the bound. keptWhere: the file's name, as the boxes name it (Windows-1250).
  using KeepText = std::function<void(const std::string& text)>;

  explicit QtMessageBoxes(MainThread& mainThread, bool headless = IsHeadless());
  ~QtMessageBoxes() override;
  QtMessageBoxes(const QtMessageBoxes&) = delete;
  QtMessageBoxes& operator=(const QtMessageBoxes&) = delete;

  // Where the texts go that find the most boxes open; until it is set, to standard error. Main
  // thread only, before boxes are shown from other threads.
  void KeepTextsIn(KeepText keep, std::string keptWhere);

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;

  // Main thread only: returns once no box is open any more (at once when none is), or when the
  // application is told to quit. For an exit that must not take the boxes' texts with it unread.
  void WaitUntilClosed();

 private:
  struct OpenBox {
    std::string text;
    QPointer<PassiveMessageBox> box;
    int kept = 0;  // texts that went to the log file while this was the newest box
  };
  // What the main thread keeps of the open boxes, oldest first; work handed over after this
  // object has gone finds it gone and does nothing.
  struct OpenBoxes {
    std::vector<OpenBox> boxes;
    KeepText keep;
    std::string keptWhere;
    bool keeping = false;  // keep runs
    QEventLoop* closeWait = nullptr;
  };

  void Show(const std::string& text, bool error);
  static void Open(const std::shared_ptr<OpenBoxes>& open, const std::string& text, bool error);
  static void Keep(OpenBoxes& open, const std::string& text);
  static void Closed(const std::weak_ptr<OpenBoxes>& open, PassiveMessageBox* box);

  MainThread& mainThread_;
  bool headless_;
  std::shared_ptr<OpenBoxes> open_ = std::make_shared<OpenBoxes>();
};

}  // namespace platform
