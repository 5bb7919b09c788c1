/*
 * Asks where to save the buffer. OK stores the typed name in BufferFileName; Quit leaves that name
 * as it was, which is empty when the buffer dialog has opened this one.
 */
#include "dialogs/file_name_dialog.h"

#include "core/window_links.h"

namespace dialogs {

FileNameDialog::FileNameDialog(ui::Application& ui, core::App& app)
    : FileChoiceForm(
          ui, core::kFileNameDialog, "Save buffer",
          {"FileNameLabel", "FileNameText", "FileNAmeOPT", "FileNameOKCMD", "FileNameQuitCMD"},
          " Enter file name: ", "SKYDRIFT.BUF"),
      app_(app) {
  control("FileNameOKCMD").on_click = [this] {
    app_.BufferFileName = get<ui::TextBox>("FileNameText").text();
    Hide();
  };
  // Back to a fresh buffer dialog, nothing saved.
  control("FileNameQuitCMD").on_click = [this] {
    Hide();
    app_.ui.Reload(core::kBufferDialog);
  };
}

void FileNameDialog::Load() {
  if (app_.italian()) {
    SetCaption("Salva buffer");
    SetItalian(" Nome del File:");
  }
  // Starts each load with "Append if exists" marked, and ModeChosen is told of it.
  SelectMode(0);
}

}  // namespace dialogs
