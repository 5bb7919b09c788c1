#include "dialogs/text_dialog.h"

#include "core/item_reader.h"
#include "core/send_text_link.h"
#include "core/window_links.h"
#include "dialogs/file_chooser.h"

namespace dialogs {

TextDialog::TextDialog(ui::Application& ui, core::App& app)
    : Form(ui, core::kTextDialog, "SKYDRIFT", {14, 4, 52, 17}), app_(app) {
  auto& list = Add<ui::ListBox>("TextList", {1, 0, 48, 8});
  list.on_dbl_click = [this] { SendNow(); };
  AddButton("TextCallCMD", {2, 9, 14, 1}, "Send now", 'S').on_click = [this] { SendNow(); };
  AddButton("TextQuitCMD", {34, 9, 14, 1}, "Quit", 'Q').on_click = [this] { Hide(); };
  AddButton("TextDiskCMD", {1, 11, 48, 1}, "Select FILE to send from DISK", 'F').on_click = [this] {
    app_.SendTextPath.clear();
    ShowFileToSend();
    app_.ui.Reload(core::kDirectoryView);
  };
  AddLabel("TextStatusLab", {1, 13, 48, 1}, "").SetForeColor(ui::kRed);
  SetCancelControl("TextQuitCMD");
}

void TextDialog::Load() {
  if (app_.italian()) {
    SetButton(control("TextCallCMD"), "Invia", 'I');
    SetButton(control("TextDiskCMD"), "Selezione FILE da INVIARE", 'F');
    SetButton(control("TextQuitCMD"), "Esce", 'E');
  }
  ShowFileToSend();
  auto& list = get<ui::ListBox>("TextList");
  if (!core::ReadItems(kTextListFileName, [&list](const std::string& item) { list.AddItem(item); }))
    return;
  list.SetFocus();
  if (list.list_count() > 0) list.SetListIndex(0);
}

// A file chosen in the directory view, also the one opened from the
// terminal's command bar, is what the next "Send now" sends: the button says so.
void TextDialog::ShowFileToSend() {
  const std::string& path = app_.SendTextPath;
  control("TextDiskCMD")
      .SetCaption(!path.empty() && !path.ends_with('/')
                      ? path
                      : app_.Tr("Select FILE to send from DISK", "Selezione FILE da INVIARE"));
}

void TextDialog::SendNow() {
  // One file at a time: the one going out stops only by its own button.
  if (app_.SendTextState != core::kSendTextIdle) {
    control("TextStatusLab")
        .SetCaption(app_.Tr("A file is being sent: ABORT it first",
                            "File in invio: prima STOP invio File"));
    app_.ui.Beep();
    return;
  }
  if (app_.tnc.ComOpenFailed == 0) {
    if (app_.SendTextPath.empty()) {
      const auto& list = get<ui::ListBox>("TextList");
      // Nothing to send: the dialog stays up and says so.
      if (list.list_index() < 0) {
        control("TextStatusLab")
            .SetCaption(app_.Tr("No text selected", "Nessun testo selezionato"));
        app_.ui.Beep();
        return;
      }
      app_.tnc.SendLine(list.List(list.list_index()));
    } else {
      app_.SendTextState = core::kSendTextRequested;
    }
    core::FollowSendTextState(app_);
  }
  Hide();
}

}  // namespace dialogs
