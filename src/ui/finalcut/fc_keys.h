// FINAL CUT's keys as the forms model's: one table, so every window reads
// the keyboard the same way.
#pragma once

#include <final/final.h>

#include "ui/finalcut/key_input.h"

namespace ui::finalcut {

KeyInput TranslateKey(::finalcut::FKey key);

// Teaches FINAL CUT the editing keys it does not read from the terminal's
// description: tmux and screen send Home and End as ESC [1~ and ESC [4~
// whatever TERM says, the Linux console and rxvt have their own forms, and
// an entry FINAL CUT leaves empty hides the entries after it. Call once the
// application object exists.
void MapMissedKeySequences();

}  // namespace ui::finalcut
