#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop/message_boxes.h"

namespace fakes {

// Records the text of every box instead of showing it; each box counts as closed at once.
// Thread-safe.
class FakeMessageBoxes final : public platform::MessageBoxes {
 public:
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;

  std::vector<std::string> Messages() const;
  std::vector<std::string> Errors() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  std::vector<std::string> errors_;
};

}  // namespace fakes
