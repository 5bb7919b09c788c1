/*
 * Ends a link in one of two ways, by a line to the far station or by commands to the TNC. Both
 * handlers hide the dialog first, so it is not left up while their pauses run, and both send
 * nothing when ComOpenFailed is 1.
 */
#include "dialogs/disconnect_dialog.h"

#include "core/window_links.h"

namespace dialogs {
namespace {

constexpr char kCtrlC[] = "\x03";

}  // namespace

DisconnectDialog::DisconnectDialog(ui::Application& ui, core::App& app)
    : Form(ui, core::kDisconnectDialog, "Disconnect", {22, 6, 36, 12}), app_(app) {
  auto& title = AddLabel("DiscFormLabel", {1, 0, 32, 1}, "Disconnect Mode");
  title.centred = true;
  AddButton("DiscBCMD", {3, 2, 28, 1}, "BBS mode: B", 'B').on_click = [this] { GoodBye(); };
  AddButton("DiscDCMD", {3, 4, 28, 1}, "WILD Mode: CTRL C + D", 'W').on_click = [this] { Wild(); };
  auto& no = AddButton("DiscNOCMD", {3, 6, 28, 1}, "Do NOT disconnect", 'N');
  SetCancelControl("DiscNOCMD");
  no.on_click = [this] { Hide(); };
}

void DisconnectDialog::Load() {
  if (!app_.italian()) return;
  SetCaption("Disconnessione");
  control("DiscFormLabel").SetCaption("Modo Disconnessione");
  control("DiscBCMD").SetCaption("MODO BBS -> B");
  control("DiscDCMD").SetCaption("Control C + D");
  // The Italian caption has no W, so the key moves to its C.
  control("DiscDCMD").SetAccessKey('C');
  control("DiscNOCMD").SetCaption("NON Disconnettere");
}

void DisconnectDialog::GoodBye() {
  Hide();
  if (app_.tnc.ComOpenFailed == 1) return;
  app_.tnc.SendLine("b");
  core::NextSecondPause(app_.clock);
}

// Ctrl-C three times takes the TNC to command mode from converse; a second
// "d" drops a link whose first disconnect is still waiting for the far end.
void DisconnectDialog::Wild() {
  Hide();
  if (app_.tnc.ComOpenFailed == 1) return;
  for (int i = 0; i < 3; ++i) {
    app_.tnc.SendText(kCtrlC);
    core::QuarterPause(app_.clock);
  }
  // With the pause after the third Ctrl-C, six pauses pass before the first "d". If the TNC were
  // still in converse mode, the "d" would go out as text to the far station instead of being taken
  // as a command.
  for (int i = 0; i < 5; ++i) core::QuarterPause(app_.clock);
  app_.tnc.SendLine("d");
  core::QuarterPause(app_.clock);
  app_.tnc.SendLine("d");
}

}  // namespace dialogs
