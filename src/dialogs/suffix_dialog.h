// The TNC command file dialog Sktnc: whether the start-up and closing command
// files are sent, and their suffixes (settings lines 13, 14, 17 and 18).
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

class SuffixDialog final : public ui::Form {
 public:
  SuffixDialog(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void Store();

  core::App& app_;
};

}  // namespace dialogs
