/*
 * Records the capture choices in the program object. An option sets CaptureMode at once, while the
 * file name is stored only on OK; Quit sets CaptureOn to 0 and leaves the name and mode as they
 * stand.
 */
#include "dialogs/capture_dialog.h"

#include "core/window_links.h"

namespace dialogs {

CaptureDialog::CaptureDialog(ui::Application& ui, core::App& app)
    : FileChoiceForm(ui, core::kCaptureDialog, "Capture",
                     {"CaptFileNameLabel", "CaptFileNameText", "CaptFileNAmeOPT",
                      "CaptFileNameOKCMD", "CaptFileNameQuitCMD"},
                     " CAPTURE to file:  ", "SKYDRIFT.CAP"),
      app_(app) {
  control("CaptFileNameOKCMD").on_click = [this] {
    app_.CaptureFileName = get<ui::TextBox>("CaptFileNameText").text();
    app_.CaptureOn = 1;
    Hide();
  };
  control("CaptFileNameQuitCMD").on_click = [this] {
    app_.CaptureOn = 0;
    Hide();
  };
}

void CaptureDialog::Load() {
  if (app_.italian()) {
    SetCaption("Cattura");
    SetItalian(" Nome del file:");
  }
  // Selecting option 0 runs ModeChosen, so loading also puts CaptureMode back to append.
  SelectMode(0);
}

}  // namespace dialogs
