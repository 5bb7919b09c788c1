#include "core/window_links.h"

namespace core {

void ResumeTerminalReceiving(ui::Application& ui) {
  if (!ui.IsLoaded(kTerminalWindow)) return;
  ui::Form& term = ui.form(kTerminalWindow);
  term.control("TermTimer").SetEnabled(true);
  term.control("NoComTimer").SetEnabled(false);
  for (const char* name : {"Comerror", "ComTryCMD", "ComSetCMD", "ComFineCMD"})
    term.control(name).SetVisible(false);
  ui::Control& area = term.control("AreaRX");
  area.SetEnabled(true);
  area.SetVisible(true);
  // The keyboard leaves the panel's hidden buttons for the typing line.
  if (const ui::Control* focus = term.focus(); focus && !focus->visible())
    term.control("AreaTX").SetFocus();
}

void SetTerminalReceiving(ui::Application& ui, bool on) {
  if (ui.IsLoaded(kTerminalWindow)) ui.form(kTerminalWindow).control("TermTimer").SetEnabled(on);
}

void ShowPrinterMessage(ui::Application& ui, Clock& clock, const std::string& text) {
  ui::Form& status = ui.form(kPrinterStatus);
  status.control("PrtStatus").SetCaption(text);
  status.Show();
  PauseSeconds(clock, 1);
  status.Hide();
}

}  // namespace core
