// The capture dialog SkCapt: the capture file's name and whether it is
// appended to or made anew. Its result is CaptureOn, CaptureFileName and
// CaptureMode; the terminal opens the file once the dialog has closed.
#pragma once

#include "core/app.h"
#include "dialogs/file_choice.h"

namespace dialogs {

class CaptureDialog final : public FileChoiceForm {
 public:
  CaptureDialog(ui::Application& ui, core::App& app);
  void Load() override;

 private:
  void ModeChosen(int mode) override { app_.CaptureMode = mode; }

  core::App& app_;
};

}  // namespace dialogs
