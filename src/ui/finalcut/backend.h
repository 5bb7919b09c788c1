// The FINAL CUT backend: shows the forms of an application in the terminal
// and feeds it keys, mouse clicks and the ticks of its timers. This header
// names no FINAL CUT type, so only the backend's own files see the toolkit.
#pragma once

#include <functional>

#include "ui/application.h"

namespace ui::finalcut {

// Runs the event loop until the application asks to quit (ui::Application::
// Quit) and returns the exit status. `now_ms` reads the program's clock in
// milliseconds; FINAL CUT takes its own options from `argv`. While it runs,
// the backend is the application's Backend (Beep, Flush, RunExternal).
int RunFinalCut(Application& app, std::function<double()> now_ms, int argc, char* argv[]);

}  // namespace ui::finalcut
