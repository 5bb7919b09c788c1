/*
 * Switches the terminal window's timers and controls by name, without knowing its class. Both
 * functions ask IsLoaded before they call form(), and this order must stay, so that an unloaded
 * terminal is left alone.
 */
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
}

void SetTerminalReceiving(ui::Application& ui, bool on) {
  if (ui.IsLoaded(kTerminalWindow)) ui.form(kTerminalWindow).control("TermTimer").SetEnabled(on);
}

}  // namespace core
