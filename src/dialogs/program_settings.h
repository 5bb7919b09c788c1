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
  void NameChanged(int k);
  void ShowNames(const std::string& line19);
  std::string Line19() const;
  bool Refused(const std::string& why);

  core::App& app_;
  bool showing_names_ = false;  // the fields are being filled from line 19
};

}  // namespace dialogs
