// FINAL CUT's keys as the forms model's: one table, so every window reads
// the keyboard the same way.
#pragma once

#include <final/final.h>

#include "ui/finalcut/key_input.h"

namespace ui::finalcut {

KeyInput TranslateKey(::finalcut::FKey key);

}  // namespace ui::finalcut
