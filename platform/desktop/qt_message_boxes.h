#pragma once

#include "platform/desktop/headless.h"
#include "platform/desktop/main_thread.h"
#include "platform/desktop/message_boxes.h"

namespace platform {

// Message boxes as modal QMessageBoxes on the main thread, titled with the application's title.
// Headless, the text goes to standard error and the box counts as closed at once. Callable from
// any thread (the work is handed to the main thread); keeps a reference to the main thread, which
// must outlive it.
class QtMessageBoxes final : public MessageBoxes {
 public:
  explicit QtMessageBoxes(MainThread& mainThread, bool headless = IsHeadless())
      : mainThread_(mainThread), headless_(headless) {}

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;

 private:
  void Show(const std::string& text, bool error);

  MainThread& mainThread_;
  bool headless_;
};

}  // namespace platform
