// The program settings SkSetPRG: the YAPP time-out (settings line 15) and
// the ten password files of settings line 19, one at a time in a four-line
// editor.
#pragma once

#include "core/app.h"
#include "ui/form.h"

namespace dialogs {

class ProgramSettings final : public ui::Form {
 public:
  ProgramSettings(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void Browse();
  void OpenSlot(int k);
  void AbortEdit();
  void SavePassword();
  void Store();
  void Quit();

  core::App& app_;
};

}  // namespace dialogs
