// The start window Skstart: logo, version and credits, the language switch,
// and the way to the terminal, the help viewer and the two port dialogs.
#pragma once

#include <string>

#include "core/app.h"
#include "ui/form.h"

namespace start {

using core::App;

class StartWindow final : public ui::Form {
 public:
  StartWindow(ui::Application& ui, App& app);
  void Load() override;
  // The first start in a folder: the note says how to begin.
  void ShowFirstStart();

 private:
  void ChooseLanguage();
  void DrawLogo();
  void DrawCredits();
  void SwitchLanguage();
  void ShowSettingsNote();
  void OpenSerialDialog();

  App& app_;
};

}  // namespace start
