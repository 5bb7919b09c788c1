// What a key or a click does to a form and its controls. Nothing here knows
// FINAL CUT: the backend turns the terminal's keys into KeyInput and runs
// these as model events; a test runs them on forms directly.
#pragma once

#include "ui/controls.h"
#include "ui/finalcut/key_input.h"

namespace ui {
class Form;
}

namespace ui::finalcut {

// What a click or the access key does to a control: ticks a check box,
// selects an option button, focuses a text box or list, clicks the rest.
void ActivateControl(Control& control);

// A key pressed while the form has the keyboard. Tab and Shift+Tab move the
// focus; Alt+character clicks the control with that access key (or else
// reaches the focused text box as KeyUp); an unshifted function key clicks
// the control bearing it (or else goes to the application's on_function_key,
// and when that leaves it, to the focused control); Escape clicks the form's
// cancel button (or else reaches the focused control); any other key goes to
// the focused control: a text box types it (KeyPress, insertion, Change) or
// moves the caret, then fires KeyUp; a list moves its selection (Enter also
// double-clicks, or presses the form's default control when a double click
// would do nothing); a button takes Enter and Space as a click; check boxes
// and option buttons take Space; Up and Down on buttons, check boxes and
// option buttons move the focus as Shift+Tab and Tab do (choosing the option
// button reached). Escape clicks the form's cancel control when it names one
// (and goes no further).
void KeyOnForm(Form& form, const KeyInput& key);

}  // namespace ui::finalcut
