// The file-name dialog Skfile: the buffer dialog's save file and whether it
// is appended to or made anew (BufferFileName, BufferFileMode). It is only
// shown and hidden, so it keeps the name and the choice of its last use.
#pragma once

#include "core/app.h"
#include "dialogs/file_choice.h"

namespace dialogs {

class FileNameDialog final : public FileChoiceForm {
 public:
  FileNameDialog(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void ModeChosen(int mode) override { app_.BufferFileMode = mode; }

  core::App& app_;
};

}  // namespace dialogs
