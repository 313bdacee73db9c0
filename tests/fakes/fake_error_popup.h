#pragma once

#include <string>
#include <vector>

#include "server/error_popup.h"

namespace fakes {

// Records the texts of every popup shown; each counts as closed at once. Not thread-safe.
class FakeErrorPopup final : public server::ErrorPopup {
 public:
  void ShowModal(const std::string& label4Text) override { shown.push_back(label4Text); }
  std::vector<std::string> shown;
};

}  // namespace fakes
