// Sending a text file line by line from the terminal: what the pacing timer
// TxTextTimer and the AbortSendText button do. The terminal creates, places
// and shows them.
#pragma once

#include "core/app.h"
#include "ui/controls.h"

namespace terminal {

// Wires both: each tick of the timer while SendTextState is 1 opens SendTextPath,
// and while it is 2 sends the file's next line and pauses a second, so the
// receive timer runs between two lines; the end of the file or the button
// brings the state back to 0. A file that cannot be opened brings the
// prepared-text dialog back with the reason.
void AttachSendText(core::App& app, ui::Button& abort, ui::Timer& timer);

}  // namespace terminal
