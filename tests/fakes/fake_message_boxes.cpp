/*
 * Adds each shown text to its own list under a mutex and hands out copies, so tests can read while
 * other threads still show boxes.
 */
#include "tests/fakes/fake_message_boxes.h"

namespace fakes {

void FakeMessageBoxes::ShowMessage(const std::string& text) {
  std::lock_guard lock(mutex_);
  messages_.push_back(text);
}

void FakeMessageBoxes::ShowError(const std::string& text) {
  std::lock_guard lock(mutex_);
  errors_.push_back(text);
}

std::vector<std::string> FakeMessageBoxes::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> FakeMessageBoxes::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

}  // namespace fakes
