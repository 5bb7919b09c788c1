// The program: the clock, the shared state with its TNC channels, the windows,
// and the FINAL CUT loop that runs them. It takes no options of its own; the
// settings file says everything (FINAL CUT reads its own options).
#include "app/channels.h"
#include "app/forms.h"
#include "core/app.h"
#include "core/clock.h"
#include "core/printer.h"
#include "core/sound.h"
#include "ui/application.h"
#include "ui/finalcut/backend.h"

int main(int argc, char* argv[]) {
  core::SystemClock clock;
  ui::Application ui_app;
  core::App app(ui_app, clock, MakeChannelFactory(clock));
  app.sound = core::MakeAlsaSound();
  app.printer.SetFactory(core::CupsPrinter());
  // What a handler drew shows before it blocks in a pause.
  clock.SetPauseHook([&ui_app] { ui_app.Flush(); });
  RegisterForms(app);
  StartProgram(app);
  return ui::finalcut::RunFinalCut(
      ui_app, [&clock] { return clock.Now() * 1000.0; }, argc, argv);
}
